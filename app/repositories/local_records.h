#pragma once

#include "services/local_db/app_database.h"
#include "services/local_db/local_row_records.h"
#include "services/sync/backend_clock_store.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tovira {

/// Stamps a local edit's `updated_at` in backend time: the pull orders it against the backend's
/// rows, whose times are the backend's, whatever this device's clock says.
template<class Companion>
QCoro::Task<void> stampEdit(AppDatabase &database, Companion &row)
{
    if constexpr (requires { row.updatedAt; }) {
        auto timing = backend_clock_store::editTime(database);
        row.updatedAt = co_await std::move(timing);
    }
}

/// Stores the whole record in its table as a row of the clinic, pending `localOp` ("insert" or
/// "update") for the next push; the record.
template<class Table, class Record>
QCoro::Task<Record> writePending(
    std::shared_ptr<AppDatabase> database, Table table, Record record, QString clinicId, QString localOp)
{
    typename Table::Companion row = local_rows::toRow(record, clinicId);
    row.localOp = localOp;
    co_await stampEdit(*database, row);
    co_await database->upsertRow(std::move(table), std::move(row));
    co_return record;
}

} // namespace tovira
