/*
 * Fetches the summary from the backend and falls back to the local database when that throws. The
 * two sources are never mixed: one of them supplies the whole summary, and isOffline tells which.
 */
#include "repositories/reports_repository.h"

#include "services/local_db/app_database.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReports, "tovira.session.reports")

namespace tovira {

ReportsRepository::ReportsRepository(ReportsService service, std::shared_ptr<AppDatabase> database)
    : _service(std::move(service))
    , _database(std::move(database))
{
}

QCoro::Task<ReportsResult> ReportsRepository::getSummary(
    QString clinicId, std::optional<DateTime> start, std::optional<DateTime> end) const
{
    const ReportsService service = _service;
    std::shared_ptr<AppDatabase> database = _database;
    // Kept outside the try block because a coroutine cannot await inside a catch handler; an empty
    // value afterwards means that the backend failed.
    std::optional<ReportsSummary> remote;
    try {
        remote = co_await service.getSummary(start, end);
    } catch (...) {
        // The reason is not logged: backend texts may quote row values.
        qCInfo(lcReports) << "Backend figures unavailable; computing them locally";
    }
    if (remote)
        co_return ReportsResult { .summary = std::move(*remote), .isOffline = false };
    // Not guarded by the try block, so a failure here reaches the caller.
    ReportsSummary local = co_await database->localReportsSummary(std::move(clinicId), start, end);
    co_return ReportsResult { .summary = std::move(local), .isOffline = true };
}

} // namespace tovira
