#pragma once

#include "core/utils/date_time.h"
#include "services/local_db/local_row_records.h"

#include <QCborMap>
#include <QString>

#include <optional>

namespace tovira {

/// A backend row as the pull merges it: the change-set to store, read straight from the JSON,
/// and the row's watermark time as the backend sent it.
template<class Table>
struct PulledRow
{
    typename Table::Companion row {};
    DateTime watermark {};
    /// The clinic the backend says the row is of; none when the answer left it out.
    std::optional<QString> clinicId {};

    [[nodiscard]] QString id() const { return row.id.value().value_or(QString()); }
};

namespace pulled_rows {

// read: every column bound to a record field, read by the key and rule of the record's own
// reading and stored as the local table keeps it, with local_op "none"; the clinic id is the
// merge's to set. Throws JsonFormatError when the row does not fit.
//
// restated: a stored row as the pull would write the same values again, clinic id included,
// so an unchanged row compares equal and a conflict's local side reads as the remote one does.
[[nodiscard]] PulledRow<PatientsTableDescription> read(
    const QCborMap &json, DateTime Patient::Fields::*watermark);
[[nodiscard]] PatientsTableCompanion restated(const PatientsTableData &row);
[[nodiscard]] PulledRow<VisitsTableDescription> read(
    const QCborMap &json, DateTime Visit::Fields::*watermark);
[[nodiscard]] VisitsTableCompanion restated(const VisitsTableData &row);
[[nodiscard]] PulledRow<MedicinesTableDescription> read(
    const QCborMap &json, DateTime Medicine::Fields::*watermark);
[[nodiscard]] MedicinesTableCompanion restated(const MedicinesTableData &row);
[[nodiscard]] PulledRow<DoctorsTableDescription> read(
    const QCborMap &json, DateTime Doctor::Fields::*watermark);
[[nodiscard]] DoctorsTableCompanion restated(const DoctorsTableData &row);
[[nodiscard]] PulledRow<ExpensesTableDescription> read(
    const QCborMap &json, DateTime Expense::Fields::*watermark);
[[nodiscard]] ExpensesTableCompanion restated(const ExpensesTableData &row);
[[nodiscard]] PulledRow<PrescriptionsTableDescription> read(
    const QCborMap &json, DateTime Prescription::Fields::*watermark);
[[nodiscard]] PrescriptionsTableCompanion restated(const PrescriptionsTableData &row);
[[nodiscard]] PulledRow<PrescriptionItemsTableDescription> read(
    const QCborMap &json, DateTime PrescriptionItem::Fields::*watermark);
[[nodiscard]] PrescriptionItemsTableCompanion restated(const PrescriptionItemsTableData &row);
[[nodiscard]] PulledRow<MedicineDispensesTableDescription> read(
    const QCborMap &json, DateTime MedicineDispense::Fields::*watermark);
[[nodiscard]] MedicineDispensesTableCompanion restated(const MedicineDispensesTableData &row);
[[nodiscard]] PulledRow<AppointmentsTableDescription> read(
    const QCborMap &json, DateTime Appointment::Fields::*watermark);
[[nodiscard]] AppointmentsTableCompanion restated(const AppointmentsTableData &row);
[[nodiscard]] PulledRow<InvoicesTableDescription> read(
    const QCborMap &json, DateTime Invoice::Fields::*watermark);
[[nodiscard]] InvoicesTableCompanion restated(const InvoicesTableData &row);
[[nodiscard]] PulledRow<InvoiceItemsTableDescription> read(
    const QCborMap &json, DateTime InvoiceItem::Fields::*watermark);
[[nodiscard]] InvoiceItemsTableCompanion restated(const InvoiceItemsTableData &row);
[[nodiscard]] PulledRow<LabReportsTableDescription> read(
    const QCborMap &json, DateTime LabReport::Fields::*watermark);
[[nodiscard]] LabReportsTableCompanion restated(const LabReportsTableData &row);

} // namespace pulled_rows

} // namespace tovira
