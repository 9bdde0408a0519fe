#pragma once

#include "models/lab_report.h"
#include "services/local_db/paged_list.h"
#include "services/local_db/query_records.h"
#include "services/local_db/sql/live_query.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tovira {

class AppDatabase;
class LabReportService;
class SupabaseClient;

/// Records lab reports local first: the file waits in the local lab-file cache and the row as
/// pending until synchronisation uploads it. Opens stored files through signed addresses and
/// sweeps cached files that are no longer needed.
class LabReportRepository
{
public:
    /// `service` may be null where no signed address is asked for.
    LabReportRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<LabReportService> service);

    /// Caches the bytes (when bytes and a file name are given) before storing the row with
    /// status "pending", no storage path and pending "insert".
    QCoro::Task<LabReport> createReport(LabReport report, QString clinicId, std::optional<QByteArray> bytes);
    /// The clinic's reports, newest first, each with its patient's name.
    [[nodiscard]] LiveQuery<QList<LabReport>> watchLabReports(QString clinicId) const;
    /// The list of watchLabReports read a page at a time.
    [[nodiscard]] PagedLiveQuery<LabReport> pageLabReports(QString clinicId) const;
    /// The reports of watchLabReports that belong to one patient, in the same order.
    [[nodiscard]] LiveQuery<QList<LabReport>> watchPatientLabReports(
        QString patientId, QString clinicId) const;
    /// A download address of a stored file, valid for an hour.
    QCoro::Task<QUrl> getSignedUrl(QString storagePath, QString clinicId);
    /// Deletes the cached folders of reports that are unknown or already uploaded; keeps those
    /// whose file still waits, and those of reports being created while it runs.
    QCoro::Task<void> sweepOrphanFiles();

    /// The lab-report remote service on a backend client; none without a client.
    [[nodiscard]] static std::shared_ptr<LabReportService> remoteService(SupabaseClient *client);

    [[nodiscard]] static LabReport toLabReport(const LabReportWithPatient &entry);

private:
    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<LabReportService> _service;
};

} // namespace tovira
