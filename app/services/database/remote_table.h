#pragma once

#include "core/errors/app_exception.h"
#include "core/utils/date_time.h"
#include "core/utils/json_writer.h"
#include "platform/supabase/supabase_client.h"

#include <QCborArray>
#include <QCborMap>
#include <QList>
#include <QString>

#include <exception>

namespace tovira {

/// The requests that the remote record services share: push one row as an upsert, change one
/// column of a row by id, and pull the rows changed since a time in pages. Every failure
/// (backend, authentication, network, a row that does not convert) leaves as the
/// AppException that AppException::fromSupabase makes of it.
class RemoteTable
{
public:
    /// Rows per pull page.
    static constexpr qint64 pageSize = 500;

    RemoteTable(SupabaseClient &client, QString table);

    /// POST with select=*, Prefer "resolution=merge-duplicates,return=representation" and the
    /// one-object Accept header: the stored row, server-filled columns included.
    template<typename Record>
    QCoro::Task<Record> push(QByteArray body) const
    {
        try {
            const QCborValue row = co_await upsertRow(std::move(body));
            co_return Record::fromJson(row.toMap());
        } catch (...) {
            throw AppException::fromSupabase(std::current_exception());
        }
    }

    /// PATCH id=eq.<id>&select=* with the one-column body, Prefer "return=representation" and
    /// the one-object Accept header: the updated row.
    template<typename Record>
    QCoro::Task<Record> change(QString id, QByteArray body) const
    {
        try {
            const QCborValue row = co_await updateRow(std::move(id), std::move(body));
            co_return Record::fromJson(row.toMap());
        } catch (...) {
            throw AppException::fromSupabase(std::current_exception());
        }
    }

    /// Every row whose watermark column is after `since`, newest first (descending, nulls
    /// last), in pages of 500 taken by offset until a page holds fewer than 500 rows. A failure
    /// on any page returns nothing.
    template<typename Record>
    QCoro::Task<QList<Record>> pullSince(QString watermarkColumn, DateTime since) const
    {
        try {
            const QList<QCborMap> rows = co_await pullRows(std::move(watermarkColumn), since);
            QList<Record> records;
            records.reserve(rows.size());
            for (const QCborMap &row : rows)
                records.append(Record::fromJson(row));
            co_return records;
        } catch (...) {
            throw AppException::fromSupabase(std::current_exception());
        }
    }

    [[nodiscard]] const QString &table() const { return _table; }

private:
    QCoro::Task<QCborValue> upsertRow(QByteArray body) const;
    QCoro::Task<QCborValue> updateRow(QString id, QByteArray body) const;
    QCoro::Task<QList<QCborMap>> pullRows(QString watermarkColumn, DateTime since) const;

    SupabaseClient *_client;
    QString _table;
};

} // namespace tovira
