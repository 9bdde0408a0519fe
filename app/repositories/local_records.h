#pragma once

#include "services/local_db/app_database.h"
#include "services/local_db/local_row_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tovira {

/// Stores the whole record in its table as a row of the clinic, pending `localOp` ("insert" or
/// "update") for the next push; the record.
template<class Table, class Record>
QCoro::Task<Record> writePending(
    std::shared_ptr<AppDatabase> database, Table table, Record record, QString clinicId, QString localOp)
{
    typename Table::Companion row = local_rows::toRow(record, clinicId);
    row.localOp = localOp;
    co_await database->upsertRow(std::move(table), std::move(row));
    co_return record;
}

/// The conversion of a live list's rows, each made a record by `toRecord`, in their order.
template<class Row, class Record>
auto eachRow(Record (*toRecord)(const Row &))
{
    return [toRecord](const QList<Row> &rows) {
        QList<Record> records;
        records.reserve(rows.size());
        for (const Row &row : rows)
            records.append(toRecord(row));
        return records;
    };
}

} // namespace tovira
