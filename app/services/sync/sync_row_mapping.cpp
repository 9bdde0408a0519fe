/*
 * Turns model records into change-sets for the local tables. Each toRow overload copies the
 * record's fields one to one, adds the clinic id handed in by the caller, passes the times through
 * storedTime and marks the row with noneOp. The overloads share no mutable state and read no
 * database, so a set depends on its arguments alone. A new record field reaches its local table
 * only once a line for it is added to the matching overload.
 */
#include "services/sync/sync_row_mapping.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::sync_rows {

namespace {

// Overload for times that may be missing: an empty optional stays empty instead of turning into
// some default date.
std::optional<DateTime> storedTime(const std::optional<DateTime> &time)
{
    if (!time)
        return std::nullopt;
    // The qualifier is needed. An unqualified call would find this overload first, wrap the
    // DateTime in an optional again and recurse without end.
    return sync_rows::storedTime(*time);
}

// The local_op value of every set built here. Applying a set replaces whatever local_op the row
// held, so a caller must decide beforehand whether a row with an unsent local change may be
// overwritten.
const QString noneOp = u"none"_s;

} // namespace

DateTime storedTime(const DateTime &time)
{
    const qint64 us = time.microsecondsSinceEpoch();
    // Rounds down, also before 1970, where plain integer division would round towards zero.
    // 1'500'000 us gives 1 s; -1'500'000 us gives -(2'499'999 / 1'000'000) = -2 s, not -1; exactly
    // -1'000'000 us stays -1 s.
    const qint64 seconds = us >= 0 ? us / 1'000'000 : -((-us + 999'999) / 1'000'000);
    return DateTime::fromSecondsSinceEpoch(seconds);
}

PatientsTableCompanion toRow(const Patient &record, const QString &clinicId)
{
    const auto &r = record.fields();
    PatientsTableCompanion c;
    c.id = r.id;
    c.clinicId = clinicId;
    // An empty number is passed on as an empty optional, not as an empty text. Both branches are
    // spelled as optionals so that the conditional has one type.
    c.patientNumber = r.patientNumber.isEmpty() ? std::optional<QString>() : std::optional(r.patientNumber);
    c.fullName = r.fullName;
    c.mobile = r.mobile;
    c.cnic = r.cnic;
    // The field's type picks the overload, here and for the other times: a plain DateTime goes to
    // the public one, an optional to the helper above.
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
    // An absolute figure, not a difference: applying the set replaces the local stock count, and
    // no dispensed quantities are worked in here.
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
    // Being inactive is an ordinary column value, so an inactive doctor still yields a full row.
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
    // This author does travel with the record and replaces the local value, unlike created_by of
    // patients, visits and invoices. The same holds for dispensedBy of a dispense.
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
    // Prescriptions, their items, dispenses and invoice items set a creation time but no update
    // time.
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
    // The snapshots come from the item itself and are not looked up through medicineId, so a later
    // renaming of the medicine does not alter them here.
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
    // Copied as recorded; building this row does not lower the medicine's stock count.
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
    // The doctor is carried as a name; this set holds no doctor id.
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
    // The record's creation time fills the issue date, and no createdAt column is set for
    // invoices.
    c.issuedAt = storedTime(r.createdAt);
    // Taken from the record, not summed from the invoice's items, so the two can differ while
    // items are still to be written.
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
    // Price per unit; no line total is worked out or stored here.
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
    // The path the record carries. The local_file_path column is a separate one and stays out of
    // the set.
    c.filePath = r.filePath;
    c.fileName = r.fileName;
    c.createdAt = storedTime(r.createdAt);
    c.updatedAt = storedTime(r.updatedAt);
    c.localOp = noneOp;
    return c;
}

} // namespace tovira::sync_rows
