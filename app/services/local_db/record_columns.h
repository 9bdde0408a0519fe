/*
 * Declares at compile time how twelve record types map onto their tables. Each RecordColumns
 * specialisation names its table description and holds a tuple of bindColumn entries, and each
 * entry joins a row member, a record field and a send rule. Code that converts rows and records
 * picks the specialisation by record type and reads its tuple; nothing here runs by itself. An
 * entry marked send::notSent is still a mapped record field, unlike a column with no entry.
 * Because entries use member pointers, renaming a member without changing its entry stops the
 * build.
 */
#pragma once

// The tables that hold a record: each column that carries a record field, the field and the rule
// its push sends it by (sql/record_mapping.h), in column order. A column left out (local_op,
// clinic_id, device_id, the kept authors, the lab file's local path) is kept on this device only.
// Included only where rows and records are converted: the conversions are compiled there alone.

#include "models/appointment.h"
#include "models/doctor.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/invoice_item.h"
#include "models/lab_report.h"
#include "models/medicine.h"
#include "models/medicine_dispense.h"
#include "models/patient.h"
#include "models/prescription.h"
#include "models/prescription_item.h"
#include "models/visit.h"
#include "services/local_db/sql/record_mapping.h"
#include "services/local_db/tables/appointments_table.h"
#include "services/local_db/tables/doctors_table.h"
#include "services/local_db/tables/expenses_table.h"
#include "services/local_db/tables/invoice_items_table.h"
#include "services/local_db/tables/invoices_table.h"
#include "services/local_db/tables/lab_reports_table.h"
#include "services/local_db/tables/medicine_dispenses_table.h"
#include "services/local_db/tables/medicines_table.h"
#include "services/local_db/tables/patients_table.h"
#include "services/local_db/tables/prescription_items_table.h"
#include "services/local_db/tables/prescriptions_table.h"
#include "services/local_db/tables/visits_table.h"

namespace tovira {

// Three patient fields are part of the record but stay out of the push: patientNumber, createdAt
// and updatedAt. A change to one of them on this device is therefore not carried by this mapping.
template<>
struct RecordColumns<Patient>
{
    using Table = PatientsTableDescription;
    // A tuple and not an array, because the entries are built from members of different types. The
    // rules also differ between similar fields: mobile goes by send::sent, while cnic and address
    // go by send::nonEmptyOrNull, so look up the rule instead of copying the neighbour's when
    // adding a field.
    static constexpr auto bound = std::tuple {
        bindColumn(&PatientsTableData::id, &Patient::Fields::id, send::sent),
        bindColumn(&PatientsTableData::patientNumber, &Patient::Fields::patientNumber, send::notSent),
        bindColumn(&PatientsTableData::fullName, &Patient::Fields::fullName, send::sent),
        bindColumn(&PatientsTableData::mobile, &Patient::Fields::mobile, send::sent),
        bindColumn(&PatientsTableData::cnic, &Patient::Fields::cnic, send::nonEmptyOrNull),
        bindColumn(&PatientsTableData::dateOfBirth, &Patient::Fields::dateOfBirth, send::dateOrNull),
        bindColumn(&PatientsTableData::age, &Patient::Fields::age, send::presentOrNull),
        bindColumn(&PatientsTableData::gender, &Patient::Fields::gender, send::presentOrNull),
        bindColumn(&PatientsTableData::bloodGroup, &Patient::Fields::bloodGroup, send::presentOrNull),
        bindColumn(&PatientsTableData::address, &Patient::Fields::address, send::nonEmptyOrNull),
        bindColumn(&PatientsTableData::allergies, &Patient::Fields::allergies, send::nonEmptyOrNull),
        bindColumn(
            &PatientsTableData::emergencyContact, &Patient::Fields::emergencyContact, send::nonEmptyOrNull),
        bindColumn(&PatientsTableData::notes, &Patient::Fields::notes, send::nonEmptyOrNull),
        bindColumn(&PatientsTableData::createdAt, &Patient::Fields::createdAt, send::notSent),
        bindColumn(&PatientsTableData::updatedAt, &Patient::Fields::updatedAt, send::notSent),
    };
};

// The visit's own date, visitDate, is marked send::notSent together with the two row times. Do not
// assume the same for other records: an expense and a prescription do send their own dates.
template<>
struct RecordColumns<Visit>
{
    using Table = VisitsTableDescription;
    // Measurements such as pulse, temperature and weight share send::nonEmptyOrNull with the
    // written notes. Only id and patientId go by plain send::sent; doctorId has
    // send::presentOrNull, and followUpDate is the one field here under the date rule.
    static constexpr auto bound = std::tuple {
        bindColumn(&VisitsTableData::id, &Visit::Fields::id, send::sent),
        bindColumn(&VisitsTableData::patientId, &Visit::Fields::patientId, send::sent),
        bindColumn(&VisitsTableData::doctorId, &Visit::Fields::doctorId, send::presentOrNull),
        bindColumn(&VisitsTableData::visitDate, &Visit::Fields::visitDate, send::notSent),
        bindColumn(&VisitsTableData::chiefComplaint, &Visit::Fields::chiefComplaint, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::symptoms, &Visit::Fields::symptoms, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::diagnosis, &Visit::Fields::diagnosis, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::bloodPressure, &Visit::Fields::bloodPressure, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::pulse, &Visit::Fields::pulse, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::temperature, &Visit::Fields::temperature, send::nonEmptyOrNull),
        bindColumn(
            &VisitsTableData::oxygenSaturation, &Visit::Fields::oxygenSaturation, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::weight, &Visit::Fields::weight, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::height, &Visit::Fields::height, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::doctorNotes, &Visit::Fields::doctorNotes, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::followUpDate, &Visit::Fields::followUpDate, send::dateOrNull),
        bindColumn(&VisitsTableData::visitType, &Visit::Fields::visitType, send::nonEmptyOrNull),
        bindColumn(&VisitsTableData::createdAt, &Visit::Fields::createdAt, send::notSent),
        bindColumn(&VisitsTableData::updatedAt, &Visit::Fields::updatedAt, send::notSent),
    };
};

// The stock level is an ordinary sent field: the mapping carries the figure held in the row, not
// the change made to it. A row holding 40 after 10 were handed out offers 40, not -10.
template<>
struct RecordColumns<Medicine>
{
    using Table = MedicinesTableDescription;
    // The two stock fields follow different rules, stockQuantity going by send::sent and
    // lowStockThreshold by send::presentOrNull. The flag isActive goes by send::sent as well, so a
    // medicine that was switched off is pushed as a normal field change.
    static constexpr auto bound = std::tuple {
        bindColumn(&MedicinesTableData::id, &Medicine::Fields::id, send::sent),
        bindColumn(&MedicinesTableData::medicineName, &Medicine::Fields::medicineName, send::sent),
        bindColumn(&MedicinesTableData::genericName, &Medicine::Fields::genericName, send::nonEmptyOrNull),
        bindColumn(&MedicinesTableData::strength, &Medicine::Fields::strength, send::nonEmptyOrNull),
        bindColumn(&MedicinesTableData::dosageForm, &Medicine::Fields::dosageForm, send::nonEmptyOrNull),
        bindColumn(&MedicinesTableData::manufacturer, &Medicine::Fields::manufacturer, send::nonEmptyOrNull),
        bindColumn(&MedicinesTableData::instructions, &Medicine::Fields::instructions, send::nonEmptyOrNull),
        bindColumn(&MedicinesTableData::isActive, &Medicine::Fields::isActive, send::sent),
        bindColumn(&MedicinesTableData::stockQuantity, &Medicine::Fields::stockQuantity, send::sent),
        bindColumn(&MedicinesTableData::lowStockThreshold, &Medicine::Fields::lowStockThreshold,
            send::presentOrNull),
        bindColumn(&MedicinesTableData::unit, &Medicine::Fields::unit, send::nonEmptyOrNull),
        bindColumn(&MedicinesTableData::createdAt, &Medicine::Fields::createdAt, send::notSent),
        bindColumn(&MedicinesTableData::updatedAt, &Medicine::Fields::updatedAt, send::notSent),
    };
};

// A doctor refers to no other record, so id is the only identifier among the entries. Other tables
// point here through their own doctorId columns.
template<>
struct RecordColumns<Doctor>
{
    using Table = DoctorsTableDescription;
    // Only id, fullName and isActive go by send::sent. The four descriptive fields between them
    // share send::nonEmptyOrNull, and both row times stay out of the push.
    static constexpr auto bound = std::tuple {
        bindColumn(&DoctorsTableData::id, &Doctor::Fields::id, send::sent),
        bindColumn(&DoctorsTableData::fullName, &Doctor::Fields::fullName, send::sent),
        bindColumn(&DoctorsTableData::specialization, &Doctor::Fields::specialization, send::nonEmptyOrNull),
        bindColumn(&DoctorsTableData::qualification, &Doctor::Fields::qualification, send::nonEmptyOrNull),
        bindColumn(&DoctorsTableData::phone, &Doctor::Fields::phone, send::nonEmptyOrNull),
        bindColumn(&DoctorsTableData::email, &Doctor::Fields::email, send::nonEmptyOrNull),
        bindColumn(&DoctorsTableData::isActive, &Doctor::Fields::isActive, send::sent),
        bindColumn(&DoctorsTableData::createdAt, &Doctor::Fields::createdAt, send::notSent),
        bindColumn(&DoctorsTableData::updatedAt, &Doctor::Fields::updatedAt, send::notSent),
    };
};

// The field recordedBy is mapped, so a record read from a row carries it, but send::notSent keeps
// it out of what this device pushes.
template<>
struct RecordColumns<Expense>
{
    using Table = ExpensesTableDescription;
    // The field expenseDate goes by send::isoTime, apart from createdAt and updatedAt, which are
    // not sent: the day of the expense is data of the record, while the row times are not pushed.
    // Category and amount go by send::sent, the remaining texts by send::nonEmptyOrNull.
    static constexpr auto bound = std::tuple {
        bindColumn(&ExpensesTableData::id, &Expense::Fields::id, send::sent),
        bindColumn(&ExpensesTableData::category, &Expense::Fields::category, send::sent),
        bindColumn(&ExpensesTableData::amount, &Expense::Fields::amount, send::sent),
        bindColumn(&ExpensesTableData::expenseDate, &Expense::Fields::expenseDate, send::isoTime),
        bindColumn(&ExpensesTableData::description, &Expense::Fields::description, send::nonEmptyOrNull),
        bindColumn(&ExpensesTableData::paymentMethod, &Expense::Fields::paymentMethod, send::nonEmptyOrNull),
        bindColumn(&ExpensesTableData::recordedBy, &Expense::Fields::recordedBy, send::notSent),
        bindColumn(&ExpensesTableData::createdAt, &Expense::Fields::createdAt, send::notSent),
        bindColumn(&ExpensesTableData::updatedAt, &Expense::Fields::updatedAt, send::notSent),
    };
};

// A prescription binds createdAt but has no updatedAt entry, so code that works on all record
// types cannot count on an update time. Its medicine lines are separate records, mapped under
// PrescriptionItem.
template<>
struct RecordColumns<Prescription>
{
    using Table = PrescriptionsTableDescription;
    // Both visitId and patientId go by send::sent, so the patient is named directly and not only
    // through the visit. The doctor goes by send::presentOrNull, as it does for a visit.
    static constexpr auto bound = std::tuple {
        bindColumn(&PrescriptionsTableData::id, &Prescription::Fields::id, send::sent),
        bindColumn(&PrescriptionsTableData::visitId, &Prescription::Fields::visitId, send::sent),
        bindColumn(&PrescriptionsTableData::patientId, &Prescription::Fields::patientId, send::sent),
        bindColumn(&PrescriptionsTableData::doctorId, &Prescription::Fields::doctorId, send::presentOrNull),
        bindColumn(&PrescriptionsTableData::prescriptionDate, &Prescription::Fields::prescriptionDate,
            send::isoTime),
        bindColumn(
            &PrescriptionsTableData::instructions, &Prescription::Fields::instructions, send::nonEmptyOrNull),
        bindColumn(&PrescriptionsTableData::createdAt, &Prescription::Fields::createdAt, send::notSent),
    };
};

// A line names its medicine in two ways: by medicineId, and by the name and strength kept as
// snapshots. The name goes by send::sent while the id goes by send::whenPresent, so the name does
// not depend on the line having an id.
template<>
struct RecordColumns<PrescriptionItem>
{
    using Table = PrescriptionItemsTableDescription;
    // Two rules for optional values meet here and are not interchangeable: medicineId and
    // strengthSnapshot use send::whenPresent, while dosage, frequency, route and the other texts
    // use send::nonEmptyOrNull. The field lineSeq is mapped for use on this device but marked
    // send::notSent, so a push does not carry the order of lines through it.
    static constexpr auto bound = std::tuple {
        bindColumn(&PrescriptionItemsTableData::id, &PrescriptionItem::Fields::id, send::sent),
        bindColumn(&PrescriptionItemsTableData::prescriptionId, &PrescriptionItem::Fields::prescriptionId,
            send::sent),
        bindColumn(&PrescriptionItemsTableData::medicineId, &PrescriptionItem::Fields::medicineId,
            send::whenPresent),
        bindColumn(&PrescriptionItemsTableData::medicineNameSnapshot,
            &PrescriptionItem::Fields::medicineNameSnapshot, send::sent),
        bindColumn(&PrescriptionItemsTableData::strengthSnapshot, &PrescriptionItem::Fields::strengthSnapshot,
            send::whenPresent),
        bindColumn(
            &PrescriptionItemsTableData::dosage, &PrescriptionItem::Fields::dosage, send::nonEmptyOrNull),
        bindColumn(&PrescriptionItemsTableData::frequency, &PrescriptionItem::Fields::frequency,
            send::nonEmptyOrNull),
        bindColumn(
            &PrescriptionItemsTableData::duration, &PrescriptionItem::Fields::duration, send::nonEmptyOrNull),
        bindColumn(&PrescriptionItemsTableData::durationUnit, &PrescriptionItem::Fields::durationUnit,
            send::nonEmptyOrNull),
        bindColumn(
            &PrescriptionItemsTableData::route, &PrescriptionItem::Fields::route, send::nonEmptyOrNull),
        bindColumn(&PrescriptionItemsTableData::instructions, &PrescriptionItem::Fields::instructions,
            send::nonEmptyOrNull),
        bindColumn(
            &PrescriptionItemsTableData::createdAt, &PrescriptionItem::Fields::createdAt, send::notSent),
        bindColumn(&PrescriptionItemsTableData::lineSeq, &PrescriptionItem::Fields::lineSeq, send::notSent),
    };
};

// The rule for medicineId is stricter than on a prescription line: here it goes by send::sent, and
// it is the link to the prescription line that goes by send::whenPresent.
template<>
struct RecordColumns<MedicineDispense>
{
    using Table = MedicineDispensesTableDescription;
    // The field dispensedBy is mapped but not sent, in the same way as an expense's recordedBy.
    // The time of the hand-out, dispensedAt, goes by send::isoTime and is separate from createdAt,
    // which stays here. There is no updatedAt entry.
    static constexpr auto bound = std::tuple {
        bindColumn(&MedicineDispensesTableData::id, &MedicineDispense::Fields::id, send::sent),
        bindColumn(&MedicineDispensesTableData::prescriptionItemId,
            &MedicineDispense::Fields::prescriptionItemId, send::whenPresent),
        bindColumn(
            &MedicineDispensesTableData::medicineId, &MedicineDispense::Fields::medicineId, send::sent),
        bindColumn(&MedicineDispensesTableData::medicineNameSnapshot,
            &MedicineDispense::Fields::medicineNameSnapshot, send::sent),
        bindColumn(&MedicineDispensesTableData::quantityDispensed,
            &MedicineDispense::Fields::quantityDispensed, send::sent),
        bindColumn(
            &MedicineDispensesTableData::dispensedAt, &MedicineDispense::Fields::dispensedAt, send::isoTime),
        bindColumn(
            &MedicineDispensesTableData::dispensedBy, &MedicineDispense::Fields::dispensedBy, send::notSent),
        bindColumn(
            &MedicineDispensesTableData::createdAt, &MedicineDispense::Fields::createdAt, send::notSent),
    };
};

// The field scheduledAt is the only one among these mappings under send::utcTime; the other times
// that are sent use send::isoTime. Exchanging the two rules would change the form in which an
// appointment's time is pushed.
template<>
struct RecordColumns<Appointment>
{
    using Table = AppointmentsTableDescription;
    // The doctor appears as the text doctorName, with no doctorId entry, so an appointment has no
    // link to a doctor record through this mapping. Status goes by send::sent, reason and notes by
    // send::nonEmptyOrNull.
    static constexpr auto bound = std::tuple {
        bindColumn(&AppointmentsTableData::id, &Appointment::Fields::id, send::sent),
        bindColumn(&AppointmentsTableData::patientId, &Appointment::Fields::patientId, send::sent),
        bindColumn(&AppointmentsTableData::scheduledAt, &Appointment::Fields::scheduledAt, send::utcTime),
        bindColumn(&AppointmentsTableData::status, &Appointment::Fields::status, send::sent),
        bindColumn(&AppointmentsTableData::reason, &Appointment::Fields::reason, send::nonEmptyOrNull),
        bindColumn(&AppointmentsTableData::notes, &Appointment::Fields::notes, send::nonEmptyOrNull),
        bindColumn(
            &AppointmentsTableData::doctorName, &Appointment::Fields::doctorName, send::nonEmptyOrNull),
        bindColumn(&AppointmentsTableData::createdAt, &Appointment::Fields::createdAt, send::notSent),
        bindColumn(&AppointmentsTableData::updatedAt, &Appointment::Fields::updatedAt, send::notSent),
    };
};

// The row member issuedAt is bound to the record field createdAt, the one pair in these mappings
// whose two names differ. Code on the row side must use issuedAt and code on the record side
// createdAt, although both mean the same value.
template<>
struct RecordColumns<Invoice>
{
    using Table = InvoicesTableDescription;
    // The field totalAmount is sent as the value stored in the row; nothing in this mapping
    // derives it from the invoice's items, so whoever changes an item has to keep the total in
    // step. The field invoiceNumber is mapped but not sent, like a patient's number.
    static constexpr auto bound = std::tuple {
        bindColumn(&InvoicesTableData::id, &Invoice::Fields::id, send::sent),
        bindColumn(&InvoicesTableData::invoiceNumber, &Invoice::Fields::invoiceNumber, send::notSent),
        bindColumn(&InvoicesTableData::patientId, &Invoice::Fields::patientId, send::sent),
        bindColumn(&InvoicesTableData::visitId, &Invoice::Fields::visitId, send::presentOrNull),
        bindColumn(&InvoicesTableData::issuedAt, &Invoice::Fields::createdAt, send::notSent),
        bindColumn(&InvoicesTableData::totalAmount, &Invoice::Fields::totalAmount, send::sent),
        bindColumn(&InvoicesTableData::status, &Invoice::Fields::status, send::sent),
        bindColumn(&InvoicesTableData::notes, &Invoice::Fields::notes, send::nonEmptyOrNull),
        bindColumn(&InvoicesTableData::diagnosis, &Invoice::Fields::diagnosis, send::nonEmptyOrNull),
        bindColumn(&InvoicesTableData::updatedAt, &Invoice::Fields::updatedAt, send::notSent),
    };
};

// An item carries its quantity and unit price but no line total: 3 pieces at 250 are mapped as 3
// and 250, with no entry for 750.
template<>
struct RecordColumns<InvoiceItem>
{
    using Table = InvoiceItemsTableDescription;
    // Only category goes by send::nonEmptyOrNull; the other sent fields use send::sent. As on a
    // prescription line, lineSeq belongs to the record on this device and is kept out of the push,
    // and so is createdAt.
    static constexpr auto bound = std::tuple {
        bindColumn(&InvoiceItemsTableData::id, &InvoiceItem::Fields::id, send::sent),
        bindColumn(&InvoiceItemsTableData::invoiceId, &InvoiceItem::Fields::invoiceId, send::sent),
        bindColumn(&InvoiceItemsTableData::itemName, &InvoiceItem::Fields::itemName, send::sent),
        bindColumn(&InvoiceItemsTableData::category, &InvoiceItem::Fields::category, send::nonEmptyOrNull),
        bindColumn(&InvoiceItemsTableData::quantity, &InvoiceItem::Fields::quantity, send::sent),
        bindColumn(&InvoiceItemsTableData::unitPrice, &InvoiceItem::Fields::unitPrice, send::sent),
        bindColumn(&InvoiceItemsTableData::createdAt, &InvoiceItem::Fields::createdAt, send::notSent),
        bindColumn(&InvoiceItemsTableData::lineSeq, &InvoiceItem::Fields::lineSeq, send::notSent),
    };
};

// A report can exist before its file has been stored: waitingLabFileFilter finds such rows by
// their null filePath. That is the state in which filePath has no value for its send::whenPresent
// rule to work on.
template<>
struct RecordColumns<LabReport>
{
    using Table = LabReportsTableDescription;
    // Both filePath and fileName share send::whenPresent and should be changed together, since
    // they describe the same file. The optional visitId uses send::presentOrNull instead, so the
    // optional columns of this table do not all follow one rule.
    static constexpr auto bound = std::tuple {
        bindColumn(&LabReportsTableData::id, &LabReport::Fields::id, send::sent),
        bindColumn(&LabReportsTableData::patientId, &LabReport::Fields::patientId, send::sent),
        bindColumn(&LabReportsTableData::visitId, &LabReport::Fields::visitId, send::presentOrNull),
        bindColumn(&LabReportsTableData::reportType, &LabReport::Fields::reportType, send::sent),
        bindColumn(&LabReportsTableData::status, &LabReport::Fields::status, send::sent),
        bindColumn(&LabReportsTableData::summary, &LabReport::Fields::summary, send::nonEmptyOrNull),
        bindColumn(&LabReportsTableData::filePath, &LabReport::Fields::filePath, send::whenPresent),
        bindColumn(&LabReportsTableData::fileName, &LabReport::Fields::fileName, send::whenPresent),
        bindColumn(&LabReportsTableData::createdAt, &LabReport::Fields::createdAt, send::notSent),
        bindColumn(&LabReportsTableData::updatedAt, &LabReport::Fields::updatedAt, send::notSent),
    };
};

} // namespace tovira
