#pragma once

#include "platform/supabase/postgrest_query.h"

#include "core/utils/backend_clock.h"
#include "core/utils/date_time.h"
#include "models/sync_error.h"
#include "services/database/clinic_service.h"
#include "services/database/lab_report_service.h"
#include "services/local_db/app_database.h"
#include "services/sync/pulled_row.h"
#include "services/sync/synced_table.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSync)

namespace tovira {

/// The synchronisation engine: one run pushes every pending local row of the signed-in clinic,
/// uploads the cached lab files, pulls what changed on the backend, merges it and refreshes the
/// cached clinic record.
class SyncService
{
public:
    /// Rows changed this many seconds before the newest pulled row are read again next run, so a
    /// row committed late with an earlier time is not missed.
    static constexpr qint64 pullOverlapSeconds = 60;
    /// A pulled row may be this much later than the backend's time as this device knows it
    /// (what that knowledge may be off by); a later one is refused. Below the overlap, so a
    /// watermark stays behind the backend's time.
    static constexpr qint64 futureToleranceSeconds = 30;
    /// The first run reads everything after this instant.
    static DateTime initialWatermark() { return DateTime::fromUtc(QDate(2000, 1, 1)); }

    /// What one table's pull of the last run cost: rows read, time waiting for the backend and
    /// time merging.
    struct PullFigures
    {
        QString table;
        qsizetype rows = 0;
        qint64 fetchNs = 0;
        qint64 mergeNs = 0;
    };

    /// Works over the local database and the signed-in backend client, which must outlive it.
    SyncService(std::shared_ptr<AppDatabase> database, SupabaseClient &client);
    ~SyncService();
    // The table list's requests hold the engine.
    SyncService(const SyncService &) = delete;
    SyncService &operator=(const SyncService &) = delete;

    /// One run for the clinic and user; returns at once when a run is going. Fails with the
    /// failure that ended the run; push failures of single rows are only recorded.
    QCoro::Task<void> syncAll(QString clinicId, QString userId);

    /// A copy of the failed items of the current or last run.
    [[nodiscard]] QList<SyncError> lastErrors() const { return _errors; }
    [[nodiscard]] bool running() const { return _running; }
    /// The tables pulled in the current or last run, in order.
    [[nodiscard]] const QList<PullFigures> &lastPullFigures() const { return _pullFigures; }
    /// Whether the pull of the current or last run wrote a row (new or changed); rows read again
    /// with the values stored are not written.
    [[nodiscard]] bool lastRunChangedRows() const { return _pulledWrites > 0; }
    [[nodiscard]] const std::shared_ptr<AppDatabase> &database() const { return _db; }

private:
    /// One synchronised table, its descriptor's types erased so the tables form one list.
    struct TableSync
    {
        virtual ~TableSync() = default;
        virtual QCoro::Task<void> push(SyncService &engine, QString clinicId, QString userId) = 0;
        virtual QCoro::Task<void> pull(SyncService &engine, QString clinicId) = 0;
    };
    template<class Table, class Record>
    struct TableSyncOf;
    template<class Table, class Record>
    void _add(SyncedTable<Table, Record> table);

    /// The lab files' upload, before the reports are pushed.
    QCoro::Task<void> _pushLabReportFiles(QString clinicId);
    /// A prescription the backend refused as a second one for its visit gives way.
    QCoro::Task<bool> _discardDuplicatePrescription(PrescriptionsTableData row, std::exception_ptr failure);
    QCoro::Task<void> _refreshClinicCache(QString clinicId);

    /// Records a row's failure; an AppException keeps its own message.
    void _recordPushError(const QString &table, const std::exception_ptr &failure);
    void _logRepeatedPushFailures() const;

    template<class Table, class Record>
    QCoro::Task<void> _pushTable(const SyncedTable<Table, Record> &table, QString clinicId, QString userId);
    /// A merge lets the event loop run after this many milliseconds of work.
    static constexpr qint64 mergeSliceMs = 12;
    /// Pulled rows whose local rows one query reads.
    static constexpr qsizetype mergeLookupRows = 250;
    /// Patients whose search entries one slice makes again at the end of a merge.
    static constexpr qsizetype searchIndexSliceRows = 100;
    /// Rows of one push request.
    static constexpr qsizetype pushBatchSize = 500;
    /// One request for rows of the same keys; a failed batch goes row by row.
    template<class Table, class Record>
    QCoro::Task<void> _pushBatch(
        const SyncedTable<Table, Record> &table, QList<typename Table::Data> rows, QString userId);
    /// One row's request and write-back; a failure is recorded for the row alone.
    template<class Table, class Record>
    QCoro::Task<void> _pushRow(
        const SyncedTable<Table, Record> &table, typename Table::Data row, QString userId);
    /// The backend's stored row written back into the local one, and its kept pushes settled;
    /// the exchange's times teach the backend clock. An answer about another row throws.
    template<class Table, class Record>
    QCoro::Task<void> _writeBackAnswer(const SyncedTable<Table, Record> &table, typename Table::Data row,
        Record answer, QByteArray sent, DateTime sentAt, DateTime answeredAt);
    template<class Table, class Record>
    QCoro::Task<void> _pullTable(const SyncedTable<Table, Record> &table, QString clinicId);
    template<class Table, class Record>
    QCoro::Task<void> _mergePage(const SyncedTable<Table, Record> &table, QString clinicId,
        QList<PulledRow<Table>> rows, std::optional<DateTime> watermark, PullFigures &figures);
    /// What the merge of one pulled row does.
    enum class MergeDecision {
        /// The local row stays as it is: pending and not overtaken, or already the same.
        KeepLocal,
        /// The pulled row is written; nothing local is lost.
        TakeRemote,
        /// The pulled row replaces a pending local edit, which goes to the conflict log.
        RemoteWinsOverPending,
    };
    /// Which side wins for one pulled row (its clinic id already the one it is written with)
    /// against its local row, if any: the merge rules in one place.
    template<class Table, class Record>
    [[nodiscard]] MergeDecision _mergeDecision(const SyncedTable<Table, Record> &table,
        const PulledRow<Table> &pulled, const std::optional<typename Table::Data> &local) const;
    template<class Table, class Record>
    QCoro::Task<void> _merge(const SyncedTable<Table, Record> &table, QString clinicId,
        PulledRow<Table> pulled, std::optional<typename Table::Data> local);

    /// The synchronised tables in push (and pull) order.
    std::vector<std::unique_ptr<TableSync>> _tables;
    std::shared_ptr<AppDatabase> _db;
    SupabaseClient *_client;
    LabReportService _labReportService;
    ClinicService _clinicService;
    bool _running = false;
    QList<SyncError> _errors;
    /// This run's push failures by table and message, with how often each came: offline, every
    /// pending row fails alike, and that is logged once with its count.
    QHash<std::pair<QString, QString>, qsizetype> _pushFailures;
    /// Requests of the client given up at their deadline; counted while the engine lives.
    qint64 _timeouts = 0;
    QObject _timeoutWatch;
    /// By table and row id, the backend's stored time of the engine's latest push of the row
    /// that a pull may still read again (a later time than the table's watermark). A pulled
    /// row with exactly that time is the device's own push coming back, not a change of another
    /// device: a local edit pending now was made after it and must not give way to it.
    QHash<QString, QHash<QString, DateTime>> _ownPushes;
    /// By table and row id, the content of the row as each push of it sent it since its last
    /// answer, kept from the moment it is sent: an answer may never arrive, yet the backend may
    /// have stored any of them. A pulled row with one of those contents is the device's own push
    /// coming back. An answer leaves only its own push (the backend holds that one now), and its
    /// write-back none. The pushes are kept in the local file too (with the backend's time once
    /// an answer told it), so that a program started again after a kill knows them as well; the
    /// first run of an engine reads them back.
    struct SentPush
    {
        QStringList keys;
        QByteArray content;
    };
    QHash<QString, QHash<QString, QList<SentPush>>> _sentPushes;
    bool _sentPushesRead = false;
    QList<PullFigures> _pullFigures;
    qsizetype _pulledWrites = 0;
    [[nodiscard]] bool isOwnPush(const QString &table, const QString &id, const DateTime &time) const;
    /// Forgets the pushes a pull can no longer read again: those at or before the watermark,
    /// in memory and in the local file.
    QCoro::Task<void> _forgetOwnPushesUpTo(QString table, DateTime watermark);
    /// The watermark a pull stores after reading rows up to `newest`.
    [[nodiscard]] DateTime watermarkAfter(const DateTime &newest) const;
    /// Whether the pulled row holds what one of the kept pushes of its row sent.
    template<class Companion>
    [[nodiscard]] bool isSentPush(const QString &table, const QString &id, const Companion &pulled) const
    {
        const QList<SentPush> sent = _sentPushes.value(table).value(id);
        return std::any_of(sent.cbegin(), sent.cend(),
            [&](const SentPush &push) { return columnsContent(pulled, push.keys) == push.content; });
    }
    /// The pushes an earlier program left in the local file, into the memory above.
    QCoro::Task<void> _readSentPushes();
    /// Remembers what a push of the row sends, committed to the local file before it leaves.
    QCoro::Task<void> _rememberSent(QString table, QString id, QStringList keys, QByteArray content);
    /// After a push's answer: every kept push of the row forgotten once the answer is written
    /// back into it, else the answered one alone kept, with the backend's time of it.
    QCoro::Task<void> _settleSentPushes(
        QString table, QString id, QByteArray answered, bool writtenBack, std::optional<DateTime> storedAt);
};

} // namespace tovira
