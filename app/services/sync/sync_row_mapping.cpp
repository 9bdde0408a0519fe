#include "services/sync/sync_row_mapping.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::sync_rows {

namespace {

std::optional<DateTime> storedTime(const std::optional<DateTime> &time)
{
    if (!time)
        return std::nullopt;
    return sync_rows::storedTime(*time);
}

const QString noneOp = u"none"_s;

} // namespace

DateTime storedTime(const DateTime &time)
{
    const qint64 us = time.microsecondsSinceEpoch();
    const qint64 seconds = us >= 0 ? us / 1'000'000 : -((-us + 999'999) / 1'000'000);
    return DateTime::fromSecondsSinceEpoch(seconds);
}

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

PatientsTableCompanion toRow(const Patient &record, const QString &clinicId)
{
    const auto &r = record.fields();
    PatientsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.patientNumber = r.patientNumber.isEmpty() ? std::optional<QString>() : std::optional(r.patientNumber);
    c.fullName = r.fullName;
    c.mobile = r.mobile;
    c.cnic = r.cnic;
    c.dateOfBirth = storedTime(r.dateOfBirth);
    c.age = r.age;
    c.gender = r.gender;
    c.bloodGroup = r.bloodGroup;
    c.address = r.address;
    c.allergies = r.allergies;
    c.emergencyContact = r.emergencyContact;
    c.notes = r.notes;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

VisitsTableCompanion toRow(const Visit &record, const QString &clinicId)
{
    const auto &r = record.fields();
    VisitsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.patientId = r.patientId;
    c.doctorId = r.doctorId;
    c.visitDate = storedTime(r.visitDate);
    c.chiefComplaint = r.chiefComplaint;
    c.symptoms = r.symptoms;
    c.diagnosis = r.diagnosis;
    c.bloodPressure = r.bloodPressure;
    c.pulse = r.pulse;
    c.temperature = r.temperature;
    c.oxygenSaturation = r.oxygenSaturation;
    c.weight = r.weight;
    c.height = r.height;
    c.doctorNotes = r.doctorNotes;
    c.followUpDate = storedTime(r.followUpDate);
    c.visitType = r.visitType;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

MedicinesTableCompanion toRow(const Medicine &record, const QString &clinicId)
{
    const auto &r = record.fields();
    MedicinesTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.medicineName = r.medicineName;
    c.genericName = r.genericName;
    c.strength = r.strength;
    c.dosageForm = r.dosageForm;
    c.manufacturer = r.manufacturer;
    c.instructions = r.instructions;
    c.isActive = r.isActive;
    c.stockQuantity = r.stockQuantity;
    c.lowStockThreshold = r.lowStockThreshold;
    c.unit = r.unit;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

DoctorsTableCompanion toRow(const Doctor &record, const QString &clinicId)
{
    const auto &r = record.fields();
    DoctorsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.fullName = r.fullName;
    c.specialization = r.specialization;
    c.qualification = r.qualification;
    c.phone = r.phone;
    c.email = r.email;
    c.isActive = r.isActive;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

ExpensesTableCompanion toRow(const Expense &record, const QString &clinicId)
{
    const auto &r = record.fields();
    ExpensesTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.category = r.category;
    c.amount = r.amount;
    c.expenseDate = storedTime(r.expenseDate);
    c.description = r.description;
    c.paymentMethod = r.paymentMethod;
    c.recordedBy = r.recordedBy;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

PrescriptionsTableCompanion toRow(const Prescription &record, const QString &clinicId)
{
    const auto &r = record.fields();
    PrescriptionsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.visitId = r.visitId;
    c.patientId = r.patientId;
    c.doctorId = r.doctorId;
    c.prescriptionDate = storedTime(r.prescriptionDate);
    c.instructions = r.instructions;
    c.createdAt = storedTime(r.createdAt);
    c.localOp = noneOp;
    return c;
}

PrescriptionItemsTableCompanion toRow(const PrescriptionItem &record, const QString &clinicId)
{
    const auto &r = record.fields();
    PrescriptionItemsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.prescriptionId = r.prescriptionId;
    c.medicineId = r.medicineId;
    c.medicineNameSnapshot = r.medicineNameSnapshot;
    c.strengthSnapshot = r.strengthSnapshot;
    c.dosage = r.dosage;
    c.frequency = r.frequency;
    c.duration = r.duration;
    c.durationUnit = r.durationUnit;
    c.route = r.route;
    c.instructions = r.instructions;
    c.createdAt = storedTime(r.createdAt);
    c.localOp = noneOp;
    return c;
}

MedicineDispensesTableCompanion toRow(const MedicineDispense &record, const QString &clinicId)
{
    const auto &r = record.fields();
    MedicineDispensesTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.prescriptionItemId = r.prescriptionItemId;
    c.medicineId = r.medicineId;
    c.medicineNameSnapshot = r.medicineNameSnapshot;
    c.quantityDispensed = r.quantityDispensed;
    c.dispensedAt = storedTime(r.dispensedAt);
    c.dispensedBy = r.dispensedBy;
    c.createdAt = storedTime(r.createdAt);
    c.localOp = noneOp;
    return c;
}

AppointmentsTableCompanion toRow(const Appointment &record, const QString &clinicId)
{
    const auto &r = record.fields();
    AppointmentsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.patientId = r.patientId;
    c.scheduledAt = storedTime(r.scheduledAt);
    c.status = r.status;
    c.reason = r.reason;
    c.notes = r.notes;
    c.doctorName = r.doctorName;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

InvoicesTableCompanion toRow(const Invoice &record, const QString &clinicId)
{
    const auto &r = record.fields();
    InvoicesTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.invoiceNumber = r.invoiceNumber;
    c.patientId = r.patientId;
    c.visitId = r.visitId;
    c.issuedAt = storedTime(r.createdAt);
    c.totalAmount = r.totalAmount;
    c.status = r.status;
    c.notes = r.notes;
    c.diagnosis = r.diagnosis;
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

InvoiceItemsTableCompanion toRow(const InvoiceItem &record, const QString &clinicId)
{
    const auto &r = record.fields();
    InvoiceItemsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.invoiceId = r.invoiceId;
    c.itemName = r.itemName;
    c.category = r.category;
    c.quantity = r.quantity;
    c.unitPrice = r.unitPrice;
    c.createdAt = storedTime(r.createdAt);
    c.localOp = noneOp;
    return c;
}

LabReportsTableCompanion toRow(const LabReport &record, const QString &clinicId)
{
    const auto &r = record.fields();
    LabReportsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    c.patientId = r.patientId;
    c.visitId = r.visitId;
    c.reportType = r.reportType;
    c.status = r.status;
    c.summary = r.summary;
    c.filePath = r.filePath;
    c.fileName = r.fileName;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

} // namespace tovira::sync_rows
