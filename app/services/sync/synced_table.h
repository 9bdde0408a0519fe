#pragma once

#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tovira {

/// How one table is synchronised: the facts of the table, and the requests that differ by table.
/// The engine pushes and pulls every table through the same two loops.
template<class Table, class Record>
struct SyncedTable
{
    using Data = typename Table::Data;

    /// The backend table; also the key of its watermark, its conflicts and its failures.
    QString name {};
    Table table {};
    /// The record field that the pull's watermark follows (updated_at, or created_at for rows
    /// that never change).
    DateTime Record::Fields::*watermark = nullptr;
    /// Whether a newer backend row replaces a pending local edit (the edit is logged as a
    /// conflict); otherwise a pending local row keeps its values.
    bool remoteWinsWhenNewer = false;
    /// The columns a replaced local edit is logged with, each side as it held them (the
    /// conflict's snapshots); needed where the remote side wins.
    std::vector<typename Table::Columns::Index> conflictColumns {};
    /// Whether the pull looks the local row up within the signed-in clinic only.
    bool lookupInClinic = false;
    /// The column holding the row's own author, sent in place of the signed-in user when set;
    /// nullptr sends the signed-in user.
    std::optional<QString> Data::*author = nullptr;
    /// Whether the write-back after a push keeps the local created_at.
    bool keepsLocalCreatedAt = false;

    /// Sends a whole row (an upsert) with its author.
    std::function<QCoro::Task<Record>(const Record &record, const QString &author)> push {};
    /// Sends the status column alone, for a row whose only pending change is its status
    /// (local_op "update_status"); empty when the table has no status change.
    std::function<QCoro::Task<Record>(const Data &row)> pushStatus {};
    /// The backend rows changed after a time.
    std::function<QCoro::Task<QList<Record>>(DateTime since)> pullSince {};

    /// Hooks of the tables that differ. Runs before the table's push (the lab files' upload).
    std::function<QCoro::Task<void>(QString clinicId)> beforePush {};
    /// Handles a failed push of a row itself; gives false to record the failure as usual (the
    /// duplicate prescription of a visit gives way to the backend's).
    std::function<QCoro::Task<bool>(Data row, std::exception_ptr failure)> onPushFailure {};
};

} // namespace tovira
