/*
 * Supplies the reports repository and, for each range asked for, an entry holding that range's
 * figures. An entry watches the current clinic and the repository, so its result belongs to the
 * clinic signed in at the time, and it is disposed of automatically when no longer used.
 */
#include "features/reports/providers/reports_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "platform/providers/clock_provider.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"

namespace tovira {

const Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider { "reportsRepository",
    [](Ref &ref) {
        return std::make_shared<ReportsRepository>(
            ReportsService(*ref.watch(backendClientProvider), *ref.watch(clockProvider)), ref.watch(appDatabaseProvider));
    } };

const ProviderFamily<AsyncValue<ReportsResult>, ReportsRange> reportsSummaryProvider { "reportsSummary",
    [](Ref &ref, const ReportsRange &range) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        // Without a clinic there is nothing to query, so a finished value is returned and the
        // repository is not touched.
        if (!clinicId)
            return AsyncValue<ReportsResult>::data(
                { .summary = ReportsService::emptySummary(ref.watch(clockProvider)->now()), .isOffline = true });
        std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
        // The work may finish after this function has returned, so the lambda holds its own copies
        // of the repository pointer, clinic id and range.
        return asyncFactory<ReportsResult>([repository, clinicId = *clinicId, range](Ref) {
            if (!range)
                return repository->getSummary(clinicId);
            return repository->getSummary(clinicId, range->first, range->second);
        })(ref);
    },
    Lifetime::AutoDispose };

} // namespace tovira
