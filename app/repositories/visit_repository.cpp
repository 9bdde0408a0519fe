/*
 * Turns visits into rows of the local visits table and back, and hands the clinic-scoped queries
 * on to the database. Nothing here contacts the backend: a new visit is only written locally and
 * marked as a pending insert.
 */
#include "repositories/visit_repository.h"

#include "repositories/local_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

VisitRepository::VisitRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Visit> VisitRepository::createVisit(Visit visit, QString clinicId)
{
    // The coroutine holds its own shared_ptr, so the database stays alive across each suspension
    // even if this repository is destroyed meanwhile.
    auto database = _database;
    VisitsTableCompanion row = local_rows::toRow(visit, clinicId);
    // The backend records the visit's doctor as its author, not the signed-in user.
    row.createdBy = visit.fields().doctorId;
    row.localOp = u"insert"_s;
    // The stamp has to come before the upsert, which takes the row by move.
    co_await stampEdit(*database, row);
    co_await database->upsertRow(database->visitsTable(), std::move(row));
    co_return visit;
}

LiveQuery<QList<Visit>> VisitRepository::watchVisitsForPatient(QString patientId, QString clinicId) const
{
    // toVisit is static, so the mapping keeps no pointer to this repository.
    return _database->watchVisitsForPatient(std::move(patientId), std::move(clinicId))
        .mapEach(&VisitRepository::toVisit);
}

QCoro::Task<qint64> VisitRepository::getTodayVisitsCount(QString clinicId)
{
    auto database = _database;
    co_return co_await database->todayVisitsCountLocal(std::move(clinicId));
}

QCoro::Task<OrderedCounts> VisitRepository::getVisitTypeCounts(QString clinicId)
{
    auto database = _database;
    co_return co_await database->visitTypeCounts(std::move(clinicId));
}

LiveQuery<QList<FollowUpWithPatient>> VisitRepository::watchUpcomingFollowUps(
    QString clinicId, DateTime from, DateTime to) const
{
    return _database->watchUpcomingFollowUps(std::move(clinicId), from, to);
}

Visit VisitRepository::toVisit(const VisitsTableData &row)
{
    return local_rows::toRecord(row);
}

} // namespace tovira
