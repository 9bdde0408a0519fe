// The pull half of a run: every table's rows changed since its watermark, merged one by one,
// then the cached clinic record.

#include "services/sync/sync_service.h"

#include "core/errors/app_exception.h"
#include "core/utils/backend_clock.h"
#include "core/utils/json_writer.h"
#include "services/local_db/local_row_records.h"
#include "services/local_db/patient_search_index.h"
#include "services/sync/pulled_row.h"
#include "services/sync/pulled_row_checks.h"

#include <QElapsedTimer>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QString noneOp = u"none"_s;
const QString conflictOp = u"conflict"_s;

// One side of a conflict: the table's conflict columns by their backend keys, in their order.
template<class Table, class Record>
JsonObjectBuilder snapshot(const SyncedTable<Table, Record> &synced, const typename Table::Companion &row)
{
    const auto &specs = Table::Columns::specs();
    const ColumnValues values = row.toColumns();
    JsonObjectBuilder json;
    for (const auto column : synced.conflictColumns)
        addColumnJson(json, values, specs[column].sqlName);
    return json;
}

// The ids one pull has read, in sets each made at its full size when it is started, each twice
// the one before. One set growing to a table's 300,000 ids rehashed them all in a single insert
// on the interface thread: 120-180 ms at the 262,144th.
class SeenIds
{
public:
    /// Whether the id is new, noting it.
    bool insert(const QString &id)
    {
        for (const QSet<QString> &part : _parts) {
            if (part.contains(id))
                return false;
        }
        if (_parts.isEmpty() || _parts.constLast().size() == _partSize) {
            _partSize = _parts.isEmpty() ? firstPartSize : _partSize * 2;
            _parts.append(QSet<QString>());
            _parts.last().reserve(_partSize);
        }
        _parts.last().insert(id);
        return true;
    }

private:
    static constexpr qsizetype firstPartSize = 16'384;
    QList<QSet<QString>> _parts;
    qsizetype _partSize = 0;
};

} // namespace

template<class Table, class Record>
SyncService::MergeDecision SyncService::_mergeDecision(const SyncedTable<Table, Record> &synced,
    const PulledRow<Table> &pulled, const std::optional<typename Table::Data> &local) const
{
    const bool localPending = local && local->localOp != noneOp
        && !(synced.conflictMarkTakesRemote && local->localOp == conflictOp);
    if (!localPending) {
        // A row read again (page overlap, the watermark's margin) that holds the same values is
        // not written, so live lists are not delivered again for nothing.
        if (local && pulled_rows::restated(*local) == pulled.row)
            return MergeDecision::KeepLocal;
        return MergeDecision::TakeRemote;
    }
    if constexpr (requires(const typename Table::Data &row) { row.updatedAt; }) {
        // Both times to the microsecond: the backend's as sent, the edit's as stamped.
        const DateTime &remoteTime = pulled.watermark;
        if (!synced.remoteWinsWhenNewer || remoteTime < local->updatedAt)
            return MergeDecision::KeepLocal;
        // Whatever the two clocks say, the edit came after the device's own push.
        if (isOwnPush(synced.name, local->id, remoteTime))
            return MergeDecision::KeepLocal;
        // The backend stored a push whose answer never came: the edit pending now is later.
        if (isSentPush(synced.name, local->id, pulled.row))
            return MergeDecision::KeepLocal;
        return MergeDecision::RemoteWinsOverPending;
    } else {
        return MergeDecision::KeepLocal;
    }
}

template<class Table, class Record>
QCoro::Task<void> SyncService::_merge(const SyncedTable<Table, Record> &synced, QString clinicId,
    PulledRow<Table> pulled, std::optional<typename Table::Data> local)
{
    auto &changes = pulled.row;
    changes.clinicId = local ? local->clinicId : clinicId;
    const MergeDecision decision = _mergeDecision(synced, pulled, local);
    if (decision == MergeDecision::KeepLocal)
        co_return;
    if constexpr (requires(const typename Table::Data &row) { row.updatedAt; }) {
        if (decision == MergeDecision::RemoteWinsOverPending) {
            auto localJson = snapshot(synced, pulled_rows::restated(*local));
            localJson.add(u"updated_at"_s, local->updatedAt.toIso8601String());
            auto remoteJson = snapshot(synced, changes);
            remoteJson.add(u"updated_at"_s, pulled.watermark.toUtcIso8601String());
            auto logging = _db->logConflict(synced.name, local->id, QString::fromUtf8(localJson.toJson()),
                QString::fromUtf8(remoteJson.toJson()), u"remote_won"_s);
            co_await std::move(logging);
        }
    }
    auto writing = _db->upsertRow(synced.table, std::move(changes));
    co_await std::move(writing);
    ++_pulledWrites;
}

template<class Table, class Record>
QCoro::Task<void> SyncService::_pullTable(const SyncedTable<Table, Record> &synced, QString clinicId)
{
    auto reading = _db->getLastPulledAt(synced.name);
    const std::optional<DateTime> stored = co_await std::move(reading);
    const DateTime since = stored.value_or(initialWatermark());
    const QString &column = Table::Columns::specs()[synced.watermarkColumn].sqlName;
    QElapsedTimer timer;
    timer.start();
    PullFigures figures { synced.name };
    std::optional<DateTime> newest;
    const RemoteTable remote(*_client, synced.name);
    using Pulled = PulledRow<Table>;
    const auto watermarkField = synced.watermark;
    const auto read = [watermarkField](const QCborMap &json) {
        Pulled row = pulled_rows::read(json, watermarkField);
        const QCborValue clinic = json.value(u"clinic_id"_s);
        if (clinic.isString())
            row.clinicId = clinic.toString();
        return row;
    };
    // No backend row is changed later than the backend's own time; the tolerance covers what the
    // offset learned from its answers may be off by.
    const DateTime latest = BackendClock::backendNow(_db->clock()).addSecs(futureToleranceSeconds);
    // The ids this pull has read: a full page of none new is a server repeating itself.
    SeenIds seen;
    auto pulling = remote.pullSince<Pulled>(column, since, read, [&](QList<Pulled> page, bool last) {
        qsizetype fresh = 0;
        QList<Pulled> accepted;
        accepted.reserve(page.size());
        for (Pulled &row : page) {
            if (const std::optional<QString> why
                = pulled_row_checks::refusal(synced.name, row.row.toColumns()))
                throw AppException(
                    u"The server sent a %1 row that cannot be stored: %2."_s.arg(synced.name, *why));
            if (seen.insert(row.id()))
                ++fresh;
            if (row.clinicId && *row.clinicId != clinicId) {
                qCWarning(lcSync) << "dropped a pulled" << synced.name << "row of another clinic";
                continue;
            }
            if (row.watermark > latest) {
                qCWarning(lcSync) << "dropped a pulled" << synced.name << "row dated"
                                  << row.watermark.toUtcIso8601String() << "past the backend's own time";
                continue;
            }
            newest = std::max(newest.value_or(row.watermark), row.watermark);
            accepted.append(std::move(row));
        }
        figures.rows += page.size();
        if (!last && fresh == 0)
            throw AppException(
                u"The server sent the same %1 rows again and again; the pull stopped."_s.arg(synced.name));
        // Nothing pulled: nothing to merge and the watermark stays.
        const auto watermark = last && newest ? std::optional(watermarkAfter(*newest)) : std::nullopt;
        return _mergePage(synced, clinicId, std::move(accepted), watermark, figures);
    });
    co_await std::move(pulling);
    if (newest) {
        auto forgetting = _forgetOwnPushesUpTo(synced.name, watermarkAfter(*newest));
        co_await std::move(forgetting);
    }
    figures.fetchNs = timer.nsecsElapsed() - figures.mergeNs;
    _pullFigures.append(figures);
    qCDebug(lcSync) << "pulled" << figures.rows << synced.name << "rows, waited"
                    << figures.fetchNs / 1'000'000 << "ms, merged in" << figures.mergeNs / 1'000'000 << "ms";
}

DateTime SyncService::watermarkAfter(const DateTime &newest) const
{
    // The margin reads late commits again; and no watermark passes the backend's own time, so
    // nothing it stores from now on can fall behind it.
    return std::min(newest.addSecs(-pullOverlapSeconds), BackendClock::backendNow(_db->clock()));
}

// One transaction for a page's rows, and for the table's new watermark with its last page: a
// commit per row cost most of a large first run. The watermark moves only once every page is
// in, so a pull that fails part-way reads its pages again. A long merge (the patients' pages
// held together) lets the event loop run every few milliseconds, with every other write held
// back meanwhile so that none joins the transaction.
template<class Table, class Record>
QCoro::Task<void> SyncService::_mergePage(const SyncedTable<Table, Record> &synced, QString clinicId,
    QList<PulledRow<Table>> rows, std::optional<DateTime> watermark, PullFigures &figures)
{
    if (rows.isEmpty() && !watermark)
        co_return;
    QElapsedTimer timer;
    timer.start();
    const Table &table = synced.table;
    auto merging = _db->heldTransaction([&]() -> QCoro::Task<void> {
        // The patient search index is brought up to date once for the rows, not row by row.
        auto opening = _db->openedConnection();
        SqlConnection *connection = co_await std::move(opening);
        std::optional<PatientSearchIndex::BulkScope> searchIndex;
        if (synced.updatesSearchIndex && !rows.isEmpty())
            searchIndex.emplace(*connection);
        QElapsedTimer slice;
        slice.start();
        const auto yieldWhenDue = [&]() -> QCoro::Task<void> {
            if (slice.elapsed() < mergeSliceMs)
                co_return;
            auto yielding = _db->yieldHeldTransaction();
            co_await std::move(yielding);
            slice.restart();
        };
        for (qsizetype from = 0; from < rows.size(); from += mergeLookupRows) {
            const qsizetype to = std::min(rows.size(), from + mergeLookupRows);
            // The local rows of a stretch of the page in one query rather than one per row;
            // merging a row writes only that row, so the others read here stay current.
            QStringList ids;
            ids.reserve(to - from);
            for (qsizetype i = from; i < to; ++i)
                ids.append(rows.at(i).id());
            SqlExpression match = columnIn(table.id(), ids);
            // The clinic only filters what the ids find: served by the clinic's index, with no
            // statistics telling the planner how many rows it holds, the look-up walked all of the
            // clinic's rows (30 ms a stretch at 100,000 patients, 150 ms with a cold cache).
            if (synced.lookupInClinic)
                match = std::move(match) && columnEqualsUnindexed(table.clinicId(), clinicId);
            auto finding = _db->select(table).where(std::move(match)).get();
            const QList<typename Table::Data> found = co_await std::move(finding);
            QHash<QString, qsizetype> localAt;
            localAt.reserve(found.size());
            for (qsizetype i = 0; i < found.size(); ++i)
                localAt.insert(found[i].id, i);
            for (qsizetype i = from; i < to; ++i) {
                PulledRow<Table> &row = rows[i];
                const qsizetype at = localAt.value(row.id(), -1);
                auto mergingRow = _merge(
                    synced, clinicId, std::move(row), at < 0 ? std::nullopt : std::optional(found[at]));
                co_await std::move(mergingRow);
                if ((i & 63) == 63) {
                    auto yielding = yieldWhenDue();
                    co_await std::move(yielding);
                }
            }
            auto yielding = yieldWhenDue();
            co_await std::move(yielding);
        }
        if (searchIndex) {
            while (!searchIndex->finishSome(searchIndexSliceRows)) {
                auto yielding = yieldWhenDue();
                co_await std::move(yielding);
            }
        }
        if (watermark) {
            auto storing = _db->setLastPulledAt(synced.name, *watermark);
            co_await std::move(storing);
        }
        // The commit writes the search index's new entries out: a slice of its own.
        auto yielding = yieldWhenDue();
        co_await std::move(yielding);
    });
    co_await std::move(merging);
    figures.mergeNs += timer.nsecsElapsed();
}

// The pull of each table is compiled here, once.
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<PatientsTableDescription, Patient> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<VisitsTableDescription, Visit> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<MedicinesTableDescription, Medicine> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<DoctorsTableDescription, Doctor> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<ExpensesTableDescription, Expense> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<PrescriptionsTableDescription, Prescription> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<PrescriptionItemsTableDescription, PrescriptionItem> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<MedicineDispensesTableDescription, MedicineDispense> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<AppointmentsTableDescription, Appointment> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<InvoicesTableDescription, Invoice> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<InvoiceItemsTableDescription, InvoiceItem> &, QString);
template QCoro::Task<void> SyncService::_pullTable(
    const SyncedTable<LabReportsTableDescription, LabReport> &, QString);

QCoro::Task<void> SyncService::_refreshClinicCache(QString clinicId)
{
    auto reading = _clinicService.getClinic(clinicId);
    const Clinic clinic = co_await std::move(reading);
    ClinicsCacheTableCompanion changes;
    changes.id = clinic.fields().id;
    changes.name = clinic.fields().name;
    changes.inviteCode = clinic.fields().inviteCode;
    changes.isActive = clinic.fields().isActive;
    auto writing = _db->cacheClinic(std::move(changes));
    co_await std::move(writing);
}

} // namespace tovira
