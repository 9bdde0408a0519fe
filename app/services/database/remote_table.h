#pragma once

#include "core/errors/app_exception.h"
#include "core/utils/date_time.h"
#include "core/utils/json_writer.h"
#include "platform/supabase/supabase_client.h"
#include "platform/threads/thread_pool_task.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoroTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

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
            auto sending = _client->from(_table).select().single().upsert(std::move(body));
            const QCborValue row = co_await std::move(sending);
            co_return Record::fromJson(row.toMap());
        } catch (...) {
            throw AppException::fromSupabase(std::current_exception());
        }
    }

    /// The same upsert of several rows in one request: `bodies` are the rows' objects, which
    /// must all hold the same keys (a key one row lacks would be stored as null for it). The
    /// backend stores all of them or none; the stored rows come back by id.
    template<typename Record>
    QCoro::Task<QHash<QString, Record>> pushMany(QList<QByteArray> bodies) const
    {
        try {
            QByteArray array = "[" + bodies.join(',') + "]";
            bodies.clear();
            auto sending = _client->from(_table).select().upsert(std::move(array));
            const QCborValue answer = co_await std::move(sending);
            QHash<QString, Record> stored;
            for (const QCborValue &row : answer.toArray()) {
                const QCborMap map = row.toMap();
                stored.insert(map.value(QStringLiteral("id")).toString(), Record::fromJson(map));
            }
            co_return stored;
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
            auto sending = _client->from(_table)
                               .eq(QStringLiteral("id"), id)
                               .select()
                               .single()
                               .update(std::move(body));
            const QCborValue row = co_await std::move(sending);
            co_return Record::fromJson(row.toMap());
        } catch (...) {
            throw AppException::fromSupabase(std::current_exception());
        }
    }

    /// The same change, answered as a list of the updated rows (Prefer "return=representation"
    /// and the plain Accept header): none when no row matched the id, which the backend does not
    /// report as an error (the row is missing there, or not the clinic's).
    template<typename Record>
    QCoro::Task<std::optional<Record>> changeIfPresent(QString id, QByteArray body) const
    {
        try {
            auto sending
                = _client->from(_table).eq(QStringLiteral("id"), id).select().update(std::move(body));
            const QCborValue answer = co_await std::move(sending);
            const QCborArray rows = answer.toArray();
            if (rows.isEmpty())
                co_return std::nullopt;
            co_return Record::fromJson(rows.first().toMap());
        } catch (...) {
            throw AppException::fromSupabase(std::current_exception());
        }
    }

    /// Every row whose watermark column is after `since`, newest first (descending, nulls
    /// last), in pages of 500 taken by offset until a page holds fewer than 500 rows. Each page
    /// goes to `onPage` in order, `last` set on the final one. The next page is asked for before
    /// `onPage` runs, so that its request overlaps the handling of this one; each answer's rows
    /// are read by `read` on a pool thread, so it must touch nothing shared. A failed page or
    /// `onPage` ends the pull; the pages handed on before it stay handed on. A page of more than
    /// 500 rows is cut off as it arrives and fails the pull with an AppException saying so.
    template<typename Row>
    QCoro::Task<void> pullSince(QString watermarkColumn, DateTime since,
        std::function<Row(const QCborMap &json)> read,
        std::function<QCoro::Task<void>(QList<Row> page, bool last)> onPage) const
    {
        // Built before the first await: the table object may be gone by the time a page ends.
        const PostgrestQuery query = _client->from(_table)
                                         .select()
                                         .gt(watermarkColumn, since.toUtcIso8601String())
                                         .order(watermarkColumn, SortOrder::Descending, NullsOrder::Last);
        const auto page = [query, read, table = _table](qint64 offset) {
            PostgrestQuery paged = query;
            paged.offset(offset).limit(pageSize);
            return readPage<Row>(std::move(paged), read, table);
        };
        QCoro::Task<QList<Row>> next = page(0);
        for (qint64 offset = 0;; offset += pageSize) {
            QList<Row> rows = co_await std::move(next);
            const bool last = rows.size() < pageSize;
            if (!last) {
                next = page(offset + pageSize);
                // The request leaves on a later turn of the event loop, which a long merge of
                // this page would hold back; one turn lets it go.
                auto sending = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await std::move(sending);
            }
            std::exception_ptr failure;
            try {
                auto handling = onPage(std::move(rows), last);
                co_await std::move(handling);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                // The next page already asked for ends before the pull does: left running, its
                // answer would arrive after the run, and the client with it, may be gone.
                if (!last) {
                    auto settling = settled(std::move(next));
                    co_await std::move(settling);
                }
                std::rethrow_exception(failure);
            }
            if (last)
                co_return;
        }
    }

    [[nodiscard]] const QString &table() const { return _table; }

private:
    /// Waits for a page nobody will read; what it brings or throws is dropped.
    template<typename Row>
    static QCoro::Task<void> settled(QCoro::Task<QList<Row>> page)
    {
        try {
            co_await std::move(page);
        } catch (...) {
        }
    }

    template<typename Row>
    static QCoro::Task<QList<Row>> readPage(
        PostgrestQuery query, std::function<Row(const QCborMap &)> read, QString table)
    {
        try {
            auto answering = query.getResponse();
            const HttpResponse response = co_await std::move(answering);
            // Reading 500 rows takes milliseconds, which the local merge of the page before
            // can use meanwhile on this thread.
            QList<Row> records;
            auto reading = runOnThreadPool([&response, &read, &records] {
                const QCborArray rows = PostgrestQuery::parseRows(response);
                records.reserve(rows.size());
                for (const QCborValue &row : rows)
                    records.append(read(row.toMap()));
            });
            co_await std::move(reading);
            co_return records;
        } catch (const ListPastLimit &) {
            // Cut off as it arrived: a page of a million rows never reaches memory whole.
            throw AppException(QStringLiteral("The server sent more than %1 %2 rows where at most %1 were asked for.")
                                   .arg(pageSize)
                                   .arg(table));
        } catch (...) {
            throw AppException::fromSupabase(std::current_exception());
        }
    }

    SupabaseClient *_client;
    QString _table;
};

} // namespace tovira
