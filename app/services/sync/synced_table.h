#pragma once

#include "core/utils/date_time.h"
#include "core/utils/json_writer.h"
#include "services/local_db/local_row_records.h"
#include "services/local_db/sql/table_description.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace tovira {

/// How one table is synchronised: the facts of the table, and the requests that differ by table.
/// The engine pushes and pulls every table through the same two loops.
template<class Table, class Record>
struct SyncedTable
{
    using Data = typename Table::Data;
    using Column = typename Table::Columns::Index;

    /// The backend table; also the key of its watermark, its conflicts and its failures.
    QString name {};
    Table table {};
    /// The record field that the pull's watermark follows (updated_at, or created_at for rows
    /// that never change), and its column, whose name the pull filters and orders by.
    DateTime Record::Fields::*watermark = nullptr;
    Column watermarkColumn {};
    /// Whether a newer backend row replaces a pending local edit (the edit is logged as a
    /// conflict); otherwise a pending local row keeps its values.
    bool remoteWinsWhenNewer = false;
    /// The columns a replaced local edit is logged with, each side as it held them (the
    /// conflict's snapshots); needed where the remote side wins.
    std::vector<Column> conflictColumns {};
    /// Whether the pull looks the local row up within the signed-in clinic only.
    bool lookupInClinic = false;
    /// Whether the pull brings the patient search index up to date for the rows it merges.
    bool updatesSearchIndex = false;
    /// Whether a local row still marked "conflict" counts as settled, so the pull replaces it.
    bool conflictMarkTakesRemote = false;
    /// Whether the write-back after a push keeps the local created_at.
    bool keepsLocalCreatedAt = false;
    /// The server numbers the rows as it inserts them (the lines of an invoice or prescription):
    /// they go in the order they were made, batches being runs of consecutive rows.
    bool pushesInMadeOrder = false;

    /// The column sent alone, as a change of the row, when a row's only pending change is its
    /// status (local_op "update_status"); unset when the table has no status change.
    std::optional<Column> statusColumn {};

    /// Hooks of the tables that differ. Runs before the table's push (the lab files' upload).
    std::function<QCoro::Task<void>(QString clinicId)> beforePush {};
    /// Handles a failed push of a row itself; gives false to record the failure as usual (the
    /// duplicate prescription of a visit gives way to the backend's).
    std::function<QCoro::Task<bool>(Data row, std::exception_ptr failure)> onPushFailure {};
};

namespace upsert_body {

// writeColumns: the row's columns as its upsert sends them, every column bound to a record
// field by the sending rule of its declaration (services/local_db/record_columns.h), in column
// order, under its SQL name (the backend's key).
//
// writeRow: the body of the row's whole upsert, its columns and then its author by the table's
// rule (the row's own when it keeps one, else the signed-in user).
void writeColumns(JsonObjectBuilder &body, const PatientsTableData &row);
void writeColumns(JsonObjectBuilder &body, const VisitsTableData &row);
void writeColumns(JsonObjectBuilder &body, const MedicinesTableData &row);
void writeColumns(JsonObjectBuilder &body, const DoctorsTableData &row);
void writeColumns(JsonObjectBuilder &body, const ExpensesTableData &row);
void writeColumns(JsonObjectBuilder &body, const PrescriptionsTableData &row);
void writeColumns(JsonObjectBuilder &body, const PrescriptionItemsTableData &row);
void writeColumns(JsonObjectBuilder &body, const MedicineDispensesTableData &row);
void writeColumns(JsonObjectBuilder &body, const AppointmentsTableData &row);
void writeColumns(JsonObjectBuilder &body, const InvoicesTableData &row);
void writeColumns(JsonObjectBuilder &body, const InvoiceItemsTableData &row);
void writeColumns(JsonObjectBuilder &body, const LabReportsTableData &row);
void writeRow(JsonObjectBuilder &body, const PatientsTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const VisitsTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const MedicinesTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const DoctorsTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const ExpensesTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const PrescriptionsTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const PrescriptionItemsTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const MedicineDispensesTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const AppointmentsTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const InvoicesTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const InvoiceItemsTableData &row, const QString &userId);
void writeRow(JsonObjectBuilder &body, const LabReportsTableData &row, const QString &userId);

} // namespace upsert_body

/// The body of the row's upsert as a run sends it.
template<class Data>
[[nodiscard]] QByteArray upsertBody(const Data &row, const QString &userId)
{
    JsonObjectBuilder body;
    upsert_body::writeRow(body, row, userId);
    return body.toJson();
}

/// Adds the value of the named column (null when absent) under its name.
inline void addColumnJson(JsonObjectBuilder &json, const ColumnValues &values, const QString &key)
{
    const auto found
        = std::find_if(values.begin(), values.end(), [&](const auto &value) { return value.first == key; });
    if (found == values.end()) {
        json.add(key, nullptr);
        return;
    }
    std::visit(
        [&](const auto &v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                json.add(key, nullptr);
            else if constexpr (std::is_same_v<V, DateTime>)
                json.add(key, v.toIso8601String());
            else
                json.add(key, v);
        },
        found->second);
}

/// The values of the named columns of a row, in a form that compares equal whether the row was
/// stored locally or read from the backend.
template<class Companion>
QByteArray columnsContent(const Companion &row, const QStringList &keys)
{
    const ColumnValues values = row.toColumns();
    JsonObjectBuilder json;
    for (const QString &key : keys)
        addColumnJson(json, values, key);
    return json.toJson();
}

} // namespace tovira
