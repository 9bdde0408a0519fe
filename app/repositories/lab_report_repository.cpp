#include "repositories/lab_report_repository.h"

#include "repositories/local_records.h"

#include "core/errors/app_exception.h"
#include "services/local_db/app_database.h"
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/local_row_records.h"

#include <QSet>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// Reports whose file is cached but whose row is not written yet. Process-wide because the
/// sweep at sign-in runs over a repository of its own, concurrently with the user's work.
QSet<QString> &reportsBeingCreated()
{
    static QSet<QString> ids;
    return ids;
}

/// Marks a report as being created while it lives (a report id may be created twice at once).
class CreationMark
{
public:
    explicit CreationMark(QString id)
        : _id(std::move(id))
    {
        _fresh = !reportsBeingCreated().contains(_id);
        reportsBeingCreated().insert(_id);
    }
    CreationMark(const CreationMark &) = delete;
    CreationMark &operator=(const CreationMark &) = delete;
    ~CreationMark()
    {
        if (_fresh)
            reportsBeingCreated().remove(_id);
    }

private:
    QString _id;
    bool _fresh = false;
};

} // namespace

LabReportRepository::LabReportRepository(
    std::shared_ptr<AppDatabase> database, std::shared_ptr<LabReportService> service)
    : _database(std::move(database))
    , _service(std::move(service))
{
}

QCoro::Task<LabReport> LabReportRepository::createReport(
    LabReport report, QString clinicId, std::optional<QByteArray> bytes)
{
    auto database = _database;
    const LabReport::Fields &f = report.fields();
    // Marked before the file exists and until the row does, so that a sweep in between
    // cannot take the folder for an orphan.
    const CreationMark mark(f.id);
    std::optional<QString> localFilePath;
    if (bytes && f.fileName && !f.fileName->isEmpty()) {
        const QByteArray key = co_await database->labFileKey();
        localFilePath = co_await cacheLabFile(*database->documentsFolder(), key, f.id, *f.fileName, *bytes);
    }

    LabReportsTableCompanion row = local_rows::toRow(report, clinicId);
    // The file, if any, is uploaded by the next sync, which then marks the report ready.
    row.status = u"pending"_s;
    row.filePath = std::nullopt;
    row.localFilePath = localFilePath;
    row.createdAt = f.createdAt;
    row.localOp = u"insert"_s;
    co_await stampEdit(*database, row);
    co_await database->upsertRow(database->labReportsTable(), std::move(row));
    co_return report;
}

PagedLiveQuery<LabReport> LabReportRepository::pageLabReports(QString clinicId) const
{
    return _database->pageLabReportsWithPatient(std::move(clinicId))
        .mapEach(&LabReportRepository::toLabReport);
}

LiveQuery<QList<LabReport>> LabReportRepository::watchLabReports(QString clinicId) const
{
    return _database->watchLabReportsWithPatient(std::move(clinicId))
        .mapEach(&LabReportRepository::toLabReport);
}

LiveQuery<QList<LabReport>> LabReportRepository::watchPatientLabReports(
    QString patientId, QString clinicId) const
{
    return _database->watchLabReportsOfPatient(std::move(patientId), std::move(clinicId))
        .mapEach(&LabReportRepository::toLabReport);
}

QCoro::Task<void> LabReportRepository::sweepOrphanFiles()
{
    auto database = _database;
    auto sweeping = sweepCachedLabFiles(
        *database->documentsFolder(), [database](QString reportId) -> QCoro::Task<bool> {
            if (reportsBeingCreated().contains(reportId))
                co_return false;
            const auto report = co_await database->getLabReportByIdUnscoped(reportId);
            // A creation may have started while the row was looked up.
            if (reportsBeingCreated().contains(reportId))
                co_return false;
            if (!report)
                co_return true;
            co_return report->filePath && !report->filePath->isEmpty();
        });
    co_await std::move(sweeping);
}

LabReport LabReportRepository::toLabReport(const LabReportWithPatient &entry)
{
    LabReport::Fields fields = local_rows::toRecord(entry.report).fields();
    fields.patientName = entry.patientName;
    return LabReport(std::move(fields));
}

} // namespace tovira
