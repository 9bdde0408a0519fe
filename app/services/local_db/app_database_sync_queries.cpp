/*
 * Reads and writes single rows of the local database and marks changed rows for a later sync. The
 * four status setters hand their work to setStatusColumn, which reads a row's local_op and writes
 * it back together with the new value and the time. Discarding a prescription deletes from two
 * tables inside one transaction. Watermarks and cached profiles and clinics are upserted, so a
 * first write and a later one take the same path.
 */
#include "services/local_db/app_database.h"

#include "core/utils/backend_clock.h"
#include "core/utils/date_time.h"
#include "services/local_db/pending_changes_count.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// The marker of a row with nothing pending; _nextPartialOp treats it like a missing marker.
const QString noneOp = u"none"_s;

// Finds the column by its name, so one helper serves every table passed here; each of them must
// have an "id" column.
SqlExpression withId(const TableDescription &table, const QString &id)
{
    return columnEquals(table.columnNamed(u"id"), id);
}

} // namespace

// Pending lab files.

QCoro::Task<QList<LabReportsTableData>> AppDatabase::getPendingLabReportFiles()
{
    const auto &t = labReportsTable();
    return select(t).where(waitingLabFileFilter(t)).get();
}

// Lookups by id.

QCoro::Task<std::optional<PatientsTableData>> AppDatabase::getPatientById(QString id, QString clinicId)
{
    const auto &t = patientsTable();
    // The clinic is kept off its indexes: the primary key finds the row.
    return select(t).where(withId(t, id) && columnEqualsUnindexed(t.clinicId(), clinicId)).getSingleOrNull();
}

QCoro::Task<std::optional<MedicinesTableData>> AppDatabase::getMedicineById(QString id)
{
    return select(medicinesTable()).where(withId(medicinesTable(), id)).getSingleOrNull();
}

// Filters by id alone, where getPatientById also demands the clinic: the row comes back whichever
// clinic it belongs to.
QCoro::Task<std::optional<LabReportsTableData>> AppDatabase::getLabReportByIdUnscoped(QString id)
{
    return select(labReportsTable()).where(withId(labReportsTable(), id)).getSingleOrNull();
}

// Partial updates.

QString AppDatabase::_nextPartialOp(const std::optional<QString> &current)
{
    // Keeps an operation that is already pending and names a new one only when there is none. A
    // medicine marked "stock_pending" stays so after a status change, while null or "none" becomes
    // "update_status".
    return current && *current != noneOp ? *current : u"update_status"_s;
}

// The text arguments are taken by value because the coroutine may suspend before it uses them. The
// table is only pointed to, so its description must stay alive until the task ends.
QCoro::Task<void> AppDatabase::setStatusColumn(
    const TableDescription *table, QString id, QString column, FieldValue value)
{
    // Both waits come before the read. A co_await added further down would hand control back
    // between the read and the update.
    if (mustWaitForWritingTurn())
        co_await waitForWritingTurn();
    SqlConnection *connection = co_await openedConnection();
    // The read and the update run in one turn of the event loop with nothing between them, so
    // no write of the same row can slip in and be marked with a stale pending operation.
    std::optional<QString> current;
    const ColumnDescription &localOp = table->columnNamed(u"local_op");
    const SqlExpression filter = withId(*table, id);
    // When no row has the id, the callback does not run and current stays empty; the update below
    // uses the same filter and then matches nothing.
    connection->forEachRow(u"SELECT "_s + localOp.qualifiedName() + u" FROM "_s + table->fromClause()
            + u" WHERE "_s + filter.sql() + u';',
        filter.arguments(), [&](const SqlValue *values, int) {
            current = isNull(values[0]) ? std::nullopt : std::optional(readText(values[0], localOp.name()));
        });
    const ColumnValues values = { { column, std::move(value) }, { u"updated_at"_s, BackendClock::now(clock()) },
        { u"local_op"_s, _nextPartialOp(current) } };
    executeUpdate(*connection, *table, filter, values);
}

QCoro::Task<void> AppDatabase::setAppointmentStatus(QString id, QString status)
{
    return setStatusColumn(&appointmentsTable(), std::move(id), u"status"_s, std::move(status));
}

QCoro::Task<void> AppDatabase::setInvoiceStatus(QString id, QString status)
{
    return setStatusColumn(&invoicesTable(), std::move(id), u"status"_s, std::move(status));
}

QCoro::Task<void> AppDatabase::setMedicineActive(QString id, bool active)
{
    return setStatusColumn(&medicinesTable(), std::move(id), u"is_active"_s, active);
}

QCoro::Task<void> AppDatabase::setDoctorActive(QString id, bool active)
{
    return setStatusColumn(&doctorsTable(), std::move(id), u"is_active"_s, active);
}

// newStock is the quantity that remains, not the amount taken off: with 40 in stock and 3 handed
// out, the caller passes 37.
QCoro::Task<void> AppDatabase::decrementMedicineStock(QString id, qint64 newStock)
{
    MedicinesTableCompanion changes;
    changes.stockQuantity = newStock;
    changes.updatedAt = BackendClock::now(clock());
    changes.localOp = u"stock_pending"_s;
    auto update = updateRows(medicinesTable(), withId(medicinesTable(), id), std::move(changes));
    co_await std::move(update);
}

// The lambda is no coroutine itself: it passes its captures by value to a static function, whose
// frame then owns them even after the lambda is gone.
QCoro::Task<void> AppDatabase::discardLocalPrescription(QString prescriptionId)
{
    QPointer<AppDatabase> self(this);
    // Tasks are named before they are awaited throughout: GCC 12 may destroy temporaries of an
    // awaited expression twice.
    auto work
        = transaction([self, prescriptionId]() { return discardPrescriptionRows(self, prescriptionId); });
    co_await std::move(work);
}

// Deletes the lines before their header, so no line is left pointing to a prescription that no
// longer exists.
QCoro::Task<> AppDatabase::discardPrescriptionRows(QPointer<AppDatabase> self, QString prescriptionId)
{
    const auto &items = self->prescriptionItemsTable();
    auto lines = self->deleteRows(items, columnEquals(items.prescriptionId(), prescriptionId));
    co_await std::move(lines);
    // The database object may have been destroyed during the wait, which turns the QPointer null.
    if (!self)
        co_return;
    auto header
        = self->deleteRows(self->prescriptionsTable(), withId(self->prescriptionsTable(), prescriptionId));
    co_await std::move(header);
}

// Conflict log, watermarks and caches.

QCoro::Task<qint64> AppDatabase::logConflict(QString entityTable, QString entityId, QString localSnapshotJson,
    QString remoteSnapshotJson, QString resolution)
{
    const DateTime now = clock().now();
    // Built before the names are moved from below. Table "visits", id "v7" and a time two seconds
    // after the epoch give "visits-v7-2000000"; the time tells repeated conflicts of one row
    // apart.
    const QString id = entityTable + u'-' + entityId + u'-' + QString::number(now.microsecondsSinceEpoch());
    return insertRow(syncConflictsTable(),
        SyncConflictsTableCompanion::insert({ .id = id,
            .entityTable = std::move(entityTable),
            .entityId = std::move(entityId),
            .localSnapshotJson = std::move(localSnapshotJson),
            .remoteSnapshotJson = std::move(remoteSnapshotJson),
            .resolvedAt = now,
            .resolution = std::move(resolution) }));
}

QCoro::Task<std::optional<DateTime>> AppDatabase::getLastPulledAt(QString entityTable)
{
    const auto &t = syncMetaTable();
    auto read = select(t).where(columnEquals(t.entityTable(), entityTable)).getSingleOrNull();
    const auto row = co_await std::move(read);
    // Empty both when the table has no watermark row and when its row holds no time.
    co_return row ? row->lastPulledAt : std::nullopt;
}

QCoro::Task<qint64> AppDatabase::setLastPulledAt(QString entityTable, DateTime time)
{
    // The insert form needs only the key; the time is set on the companion afterwards.
    SyncMetaTableCompanion changes
        = SyncMetaTableCompanion::insert({ .entityTable = std::move(entityTable) });
    changes.lastPulledAt = time;
    return upsertRow(syncMetaTable(), std::move(changes));
}

QCoro::Task<qint64> AppDatabase::cacheProfile(ProfilesCacheTableCompanion changes)
{
    return upsertRow(profilesCacheTable(), std::move(changes));
}

// A cached profile's row id is the user's id, so it must be cached under that id to be found here.
QCoro::Task<std::optional<ProfilesCacheTableData>> AppDatabase::getCachedProfile(QString userId)
{
    return select(profilesCacheTable()).where(withId(profilesCacheTable(), userId)).getSingleOrNull();
}

QCoro::Task<qint64> AppDatabase::cacheClinic(ClinicsCacheTableCompanion changes)
{
    return upsertRow(clinicsCacheTable(), std::move(changes));
}

QCoro::Task<std::optional<ClinicsCacheTableData>> AppDatabase::getCachedClinic(QString clinicId)
{
    return select(clinicsCacheTable()).where(withId(clinicsCacheTable(), clinicId)).getSingleOrNull();
}

} // namespace tovira
