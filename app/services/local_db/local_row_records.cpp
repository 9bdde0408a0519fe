/*
 * Turns stored table rows into model records and records into change-sets for those tables. Both
 * directions go through a pair of templates, which find the matching table through RecordColumns
 * and leave the copying of the columns to record_mapping; the public overloads merely choose the
 * record type. Nothing here keeps state or touches the database, so reading and writing the rows
 * is up to the caller. A further record type needs its RecordColumns binding and a pair of
 * overloads that forward in the same way.
 */
#include "services/local_db/local_row_records.h"

#include "services/local_db/record_columns.h"

namespace tovira::local_rows {

namespace {

// The record type has to be named at each call: the row type is reached through
// RecordColumns<Record>, and C++ can't deduce Record from such a nested type.
template<class Record>
Record recordOf(const typename RecordColumns<Record>::Table::Data &row)
{
    return Record(record_mapping::fieldsOf<Record>(row));
}

// Record is deduced from the first argument here, so the overloads below can call this without
// naming it; the companion type follows from it.
template<class Record>
typename RecordColumns<Record>::Table::Companion rowOf(const Record &record, const QString &clinicId)
{
    auto changes = record_mapping::changesOf<Record>(record.fields());
    // Set after the mapping, so the caller's clinic id is the one that stands.
    changes.clinicId = clinicId;
    return changes;
}

} // namespace

Patient toRecord(const PatientsTableData &row)
{
    return recordOf<Patient>(row);
}

PatientsTableCompanion toRow(const Patient &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

Visit toRecord(const VisitsTableData &row)
{
    return recordOf<Visit>(row);
}

VisitsTableCompanion toRow(const Visit &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

Medicine toRecord(const MedicinesTableData &row)
{
    return recordOf<Medicine>(row);
}

MedicinesTableCompanion toRow(const Medicine &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

Doctor toRecord(const DoctorsTableData &row)
{
    return recordOf<Doctor>(row);
}

DoctorsTableCompanion toRow(const Doctor &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

Expense toRecord(const ExpensesTableData &row)
{
    return recordOf<Expense>(row);
}

ExpensesTableCompanion toRow(const Expense &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

Prescription toRecord(const PrescriptionsTableData &row)
{
    return recordOf<Prescription>(row);
}

PrescriptionsTableCompanion toRow(const Prescription &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

PrescriptionItem toRecord(const PrescriptionItemsTableData &row)
{
    return recordOf<PrescriptionItem>(row);
}

PrescriptionItemsTableCompanion toRow(const PrescriptionItem &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

MedicineDispense toRecord(const MedicineDispensesTableData &row)
{
    return recordOf<MedicineDispense>(row);
}

MedicineDispensesTableCompanion toRow(const MedicineDispense &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

Appointment toRecord(const AppointmentsTableData &row)
{
    return recordOf<Appointment>(row);
}

AppointmentsTableCompanion toRow(const Appointment &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

Invoice toRecord(const InvoicesTableData &row)
{
    return recordOf<Invoice>(row);
}

InvoicesTableCompanion toRow(const Invoice &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

InvoiceItem toRecord(const InvoiceItemsTableData &row)
{
    return recordOf<InvoiceItem>(row);
}

InvoiceItemsTableCompanion toRow(const InvoiceItem &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

LabReport toRecord(const LabReportsTableData &row)
{
    return recordOf<LabReport>(row);
}

LabReportsTableCompanion toRow(const LabReport &record, const QString &clinicId)
{
    return rowOf(record, clinicId);
}

} // namespace tovira::local_rows
