/*
 * Converts between backend JSON, typed records and the change-sets the local tables store, one
 * pair of functions for each synchronised table. Both directions end in the same mapping from
 * record fields to columns: read starts from JSON, restated from a row already stored. That shared
 * last step is what lets the pull compare the two results for equality and skip a write that would
 * change nothing. The public functions are thin overloads that only pick the record type for the
 * two templates.
 */
#include "services/sync/pulled_row.h"

#include "services/local_db/record_columns.h"

namespace tovira::pulled_rows {

namespace {

// The JSON goes into the record's plain fields first, by the record's own reading, so the first
// broken key is the one reported and the stored values match.
template<class Record>
PulledRow<typename RecordColumns<Record>::Table> readAs(
    const QCborMap &json, DateTime Record::Fields::*watermark)
{
    // Everything is read before a change-set is built, so a row that does not fit throws here and
    // leaves nothing half filled. The watermark comes from the same parsed fields, through the
    // member pointer the caller chose.
    const typename Record::Fields fields = Record::readFields(json);
    return { record_mapping::changesOf<Record>(fields), fields.*watermark };
}

// The row goes through the record's fields and back, rather than being copied column by column, so
// its values take the form read would give them. The clinic id is put in by hand because the
// mapping does not supply it, and the merge sets it on the pulled side before comparing.
template<class Record>
typename RecordColumns<Record>::Table::Companion restatedAs(
    const typename RecordColumns<Record>::Table::Data &row)
{
    auto changes = record_mapping::changesOf<Record>(record_mapping::fieldsOf<Record>(row));
    changes.clinicId = row.clinicId;
    return changes;
}

} // namespace

// The JSON argument is the same type in every overload, so the member pointer alone selects the
// table: a pointer into Patient::Fields gives a patients row.
PulledRow<PatientsTableDescription> read(const QCborMap &json, DateTime Patient::Fields::*watermark)
{
    return readAs<Patient>(json, watermark);
}

// Here the stored row's own type selects the overload, which lets the generic merge code call
// restated without naming a table.
PatientsTableCompanion restated(const PatientsTableData &row)
{
    return restatedAs<Patient>(row);
}

PulledRow<VisitsTableDescription> read(const QCborMap &json, DateTime Visit::Fields::*watermark)
{
    return readAs<Visit>(json, watermark);
}

VisitsTableCompanion restated(const VisitsTableData &row)
{
    return restatedAs<Visit>(row);
}

PulledRow<MedicinesTableDescription> read(const QCborMap &json, DateTime Medicine::Fields::*watermark)
{
    return readAs<Medicine>(json, watermark);
}

MedicinesTableCompanion restated(const MedicinesTableData &row)
{
    return restatedAs<Medicine>(row);
}

PulledRow<DoctorsTableDescription> read(const QCborMap &json, DateTime Doctor::Fields::*watermark)
{
    return readAs<Doctor>(json, watermark);
}

DoctorsTableCompanion restated(const DoctorsTableData &row)
{
    return restatedAs<Doctor>(row);
}

PulledRow<ExpensesTableDescription> read(const QCborMap &json, DateTime Expense::Fields::*watermark)
{
    return readAs<Expense>(json, watermark);
}

ExpensesTableCompanion restated(const ExpensesTableData &row)
{
    return restatedAs<Expense>(row);
}

PulledRow<PrescriptionsTableDescription> read(const QCborMap &json, DateTime Prescription::Fields::*watermark)
{
    return readAs<Prescription>(json, watermark);
}

PrescriptionsTableCompanion restated(const PrescriptionsTableData &row)
{
    return restatedAs<Prescription>(row);
}

PulledRow<PrescriptionItemsTableDescription> read(
    const QCborMap &json, DateTime PrescriptionItem::Fields::*watermark)
{
    return readAs<PrescriptionItem>(json, watermark);
}

PrescriptionItemsTableCompanion restated(const PrescriptionItemsTableData &row)
{
    return restatedAs<PrescriptionItem>(row);
}

PulledRow<MedicineDispensesTableDescription> read(
    const QCborMap &json, DateTime MedicineDispense::Fields::*watermark)
{
    return readAs<MedicineDispense>(json, watermark);
}

MedicineDispensesTableCompanion restated(const MedicineDispensesTableData &row)
{
    return restatedAs<MedicineDispense>(row);
}

PulledRow<AppointmentsTableDescription> read(const QCborMap &json, DateTime Appointment::Fields::*watermark)
{
    return readAs<Appointment>(json, watermark);
}

AppointmentsTableCompanion restated(const AppointmentsTableData &row)
{
    return restatedAs<Appointment>(row);
}

PulledRow<InvoicesTableDescription> read(const QCborMap &json, DateTime Invoice::Fields::*watermark)
{
    return readAs<Invoice>(json, watermark);
}

InvoicesTableCompanion restated(const InvoicesTableData &row)
{
    return restatedAs<Invoice>(row);
}

PulledRow<InvoiceItemsTableDescription> read(const QCborMap &json, DateTime InvoiceItem::Fields::*watermark)
{
    return readAs<InvoiceItem>(json, watermark);
}

InvoiceItemsTableCompanion restated(const InvoiceItemsTableData &row)
{
    return restatedAs<InvoiceItem>(row);
}

// The pull templates find read and restated by overload, so a further synchronised table needs
// both functions here before its pull will compile.
PulledRow<LabReportsTableDescription> read(const QCborMap &json, DateTime LabReport::Fields::*watermark)
{
    return readAs<LabReport>(json, watermark);
}

LabReportsTableCompanion restated(const LabReportsTableData &row)
{
    return restatedAs<LabReport>(row);
}

} // namespace tovira::pulled_rows
