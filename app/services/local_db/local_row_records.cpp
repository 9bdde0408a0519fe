#include "services/local_db/local_row_records.h"

namespace tovira::local_rows {

Patient toRecord(const PatientsTableData &row)
{
    return Patient({ .id = row.id,
        .patientNumber = row.patientNumber.value_or(QString()),
        .fullName = row.fullName,
        .mobile = row.mobile,
        .cnic = row.cnic,
        .dateOfBirth = row.dateOfBirth,
        .age = row.age,
        .gender = row.gender,
        .bloodGroup = row.bloodGroup,
        .address = row.address,
        .allergies = row.allergies,
        .emergencyContact = row.emergencyContact,
        .notes = row.notes,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

Visit toRecord(const VisitsTableData &row)
{
    return Visit({ .id = row.id,
        .patientId = row.patientId,
        .doctorId = row.doctorId,
        .visitDate = row.visitDate,
        .chiefComplaint = row.chiefComplaint,
        .symptoms = row.symptoms,
        .diagnosis = row.diagnosis,
        .bloodPressure = row.bloodPressure,
        .pulse = row.pulse,
        .temperature = row.temperature,
        .oxygenSaturation = row.oxygenSaturation,
        .weight = row.weight,
        .height = row.height,
        .doctorNotes = row.doctorNotes,
        .followUpDate = row.followUpDate,
        .visitType = row.visitType,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

Medicine toRecord(const MedicinesTableData &row)
{
    return Medicine({ .id = row.id,
        .medicineName = row.medicineName,
        .genericName = row.genericName,
        .strength = row.strength,
        .dosageForm = row.dosageForm,
        .manufacturer = row.manufacturer,
        .instructions = row.instructions,
        .isActive = row.isActive,
        .stockQuantity = row.stockQuantity,
        .lowStockThreshold = row.lowStockThreshold,
        .unit = row.unit,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

Doctor toRecord(const DoctorsTableData &row)
{
    return Doctor({ .id = row.id,
        .fullName = row.fullName,
        .specialization = row.specialization,
        .qualification = row.qualification,
        .phone = row.phone,
        .email = row.email,
        .isActive = row.isActive,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

Expense toRecord(const ExpensesTableData &row)
{
    return Expense({ .id = row.id,
        .category = row.category,
        .amount = row.amount,
        .expenseDate = row.expenseDate,
        .description = row.description,
        .paymentMethod = row.paymentMethod,
        .recordedBy = row.recordedBy,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

Prescription toRecord(const PrescriptionsTableData &row)
{
    return Prescription({ .id = row.id,
        .visitId = row.visitId,
        .patientId = row.patientId,
        .doctorId = row.doctorId,
        .prescriptionDate = row.prescriptionDate,
        .instructions = row.instructions,
        .createdAt = row.createdAt,
        .items = {} });
}

PrescriptionItem toRecord(const PrescriptionItemsTableData &row)
{
    return PrescriptionItem({ .id = row.id,
        .prescriptionId = row.prescriptionId,
        .medicineId = row.medicineId,
        .medicineNameSnapshot = row.medicineNameSnapshot,
        .strengthSnapshot = row.strengthSnapshot,
        .dosage = row.dosage,
        .frequency = row.frequency,
        .duration = row.duration,
        .durationUnit = row.durationUnit,
        .route = row.route,
        .instructions = row.instructions,
        .createdAt = row.createdAt });
}

MedicineDispense toRecord(const MedicineDispensesTableData &row)
{
    return MedicineDispense({ .id = row.id,
        .prescriptionItemId = row.prescriptionItemId,
        .medicineId = row.medicineId,
        .medicineNameSnapshot = row.medicineNameSnapshot,
        .quantityDispensed = row.quantityDispensed,
        .dispensedAt = row.dispensedAt,
        .dispensedBy = row.dispensedBy,
        .createdAt = row.createdAt });
}

Appointment toRecord(const AppointmentsTableData &row)
{
    return Appointment({ .id = row.id,
        .patientId = row.patientId,
        .patientName = QString(),
        .scheduledAt = row.scheduledAt,
        .status = row.status,
        .reason = row.reason,
        .notes = row.notes,
        .doctorName = row.doctorName,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

Invoice toRecord(const InvoicesTableData &row)
{
    return Invoice({ .id = row.id,
        .invoiceNumber = row.invoiceNumber,
        .patientId = row.patientId,
        .patientName = QString(),
        .visitId = row.visitId,
        .createdAt = row.issuedAt,
        .updatedAt = row.updatedAt,
        .totalAmount = row.totalAmount,
        .status = row.status,
        .notes = row.notes,
        .diagnosis = row.diagnosis,
        .items = {} });
}

InvoiceItem toRecord(const InvoiceItemsTableData &row)
{
    return InvoiceItem({ .id = row.id,
        .invoiceId = row.invoiceId,
        .itemName = row.itemName,
        .quantity = row.quantity,
        .unitPrice = row.unitPrice,
        .category = row.category,
        .createdAt = row.createdAt });
}

LabReport toRecord(const LabReportsTableData &row)
{
    return LabReport({ .id = row.id,
        .patientId = row.patientId,
        .patientName = QString(),
        .visitId = row.visitId,
        .reportType = row.reportType,
        .status = row.status,
        .summary = row.summary,
        .filePath = row.filePath,
        .fileName = row.fileName,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

} // namespace tovira::local_rows
