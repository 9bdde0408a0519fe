/*
 * Wires up the lab reports feature. The database and backend client feed the repository, which
 * serves the clinic's full list, its paged list, one patient's reports and the notifier. The file
 * sweep stands apart: it is a function run against a container, with a repository of its own.
 */
#include "features/lab_reports/providers/lab_report_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "platform/providers/clock_provider.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"

#include <QLoggingCategory>

namespace tovira {

Q_LOGGING_CATEGORY(lcLabReports, "tovira.session.labreports")

namespace {

// Taking the pointer by value keeps the repository alive until the sweep ends, after the lambda
// that started it has returned.
QCoro::Task<void> runSweep(std::shared_ptr<LabReportRepository> repository)
{
    try {
        co_await repository->sweepOrphanFiles();
    } catch (const std::exception &error) {
        // Nobody awaits the sweep, so a failure is logged here instead of being passed on.
        qCWarning(lcLabReports) << "lab file sweep failed:" << error.what();
    }
}

} // namespace

const Provider<std::shared_ptr<LabReportRepository>> labReportRepositoryProvider { "labReportRepository",
    [](Ref &ref) {
        // The same two inputs are used by labReportFileSweep(), so a change to the constructor
        // affects both places.
        return std::make_shared<LabReportRepository>(ref.watch(appDatabaseProvider),
            LabReportRepository::remoteService(ref.watch(backendClientProvider)));
    } };

const Provider<AsyncValue<QList<LabReport>>> labReportsProvider { "labReports",
    [](Ref &ref) {
        return followClinicQuery<QList<LabReport>>(ref, labReportRepositoryProvider,
            [](const LabReportRepository &repository, const QString &clinicId) {
                return repository.watchLabReports(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<ListPage<LabReport>>> labReportPagesProvider { "labReportPages",
    [](Ref &ref) {
        // Follows the clinic as labReportsProvider does, but yields a page of reports instead of
        // the whole list.
        return followClinicQuery<ListPage<LabReport>>(ref, labReportRepositoryProvider,
            [](const LabReportRepository &repository, const QString &clinicId) {
                return repository.pageLabReports(clinicId);
            });
    },
    Lifetime::AutoDispose };

const ProviderFamily<AsyncValue<QList<LabReport>>, QString> patientLabReportsProvider { "patientLabReports",
    [](Ref &ref, const QString &patientId) {
        // Each patient id has its own provider value, and the query is given both the patient and
        // the clinic.
        return followClinicQuery<QList<LabReport>>(ref, labReportRepositoryProvider,
            [&](const LabReportRepository &repository, const QString &clinicId) {
                return repository.watchPatientLabReports(patientId, clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<std::shared_ptr<LabReportNotifier>> labReportActionProvider { "labReportAction",
    [](Ref &ref) {
        // The notifier stores only the clock's address, so the clock must outlive it.
        return makeStateHolder<LabReportNotifier>(
            ref.watch(labReportRepositoryProvider), ref.watch(signedInProfileProvider), *ref.watch(clockProvider));
    } };

LabFileSweep labReportFileSweep()
{
    return [](ProviderContainer &container) {
        // Uses read instead of watch, since this is a one-time action with no provider value to
        // rebuild.
        auto repository = std::make_shared<LabReportRepository>(container.read(appDatabaseProvider),
            LabReportRepository::remoteService(container.read(backendClientProvider)));
        // The task is discarded and the coroutine runs on by itself, so the caller does not wait
        // for the sweep.
        runSweep(std::move(repository));
    };
}

} // namespace tovira
