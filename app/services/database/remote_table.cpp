#include "services/database/remote_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

RemoteTable::RemoteTable(SupabaseClient &client, QString table)
    : _client(&client)
    , _table(std::move(table))
{
}

QCoro::Task<QCborValue> RemoteTable::upsertRow(QByteArray body) const
{
    return _client->from(_table).select().single().upsert(std::move(body));
}

QCoro::Task<QCborValue> RemoteTable::updateRow(QString id, QByteArray body) const
{
    return _client->from(_table).eq(u"id"_s, id).select().single().update(std::move(body));
}

QCoro::Task<QList<QCborMap>> RemoteTable::pullRows(QString watermarkColumn, DateTime since) const
{
    // Captured before the first await: the service object may be gone by the time a page ends.
    SupabaseClient *client = _client;
    const QString table = _table;
    const QString sinceText = since.toUtcIso8601String();
    QList<QCborMap> rows;
    for (qint64 offset = 0;; offset += pageSize) {
        const QCborValue page = co_await client->from(table)
                                    .select()
                                    .gt(watermarkColumn, sinceText)
                                    .order(watermarkColumn, SortOrder::Descending, NullsOrder::Last)
                                    .offset(offset)
                                    .limit(pageSize)
                                    .get();
        const QCborArray pageRows = page.toArray();
        for (const QCborValue &row : pageRows)
            rows.append(row.toMap());
        if (pageRows.size() < pageSize)
            co_return rows;
    }
}

} // namespace tovira
