#include "features/pharmacy/providers/pharmacy_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/live_query_value.h"

namespace tovira {

const Provider<std::shared_ptr<PharmacyRepository>> pharmacyRepositoryProvider { "pharmacyRepository",
    [](Ref &ref) { return std::make_shared<PharmacyRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<DispenseNotifier>> dispenseFormProvider { "dispenseForm",
    [](Ref &ref) {
        return makeStateHolder<DispenseNotifier>(
            ref.watch(pharmacyRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<MedicineDispense>>> recentDispensesProvider { "recentDispenses",
    [](Ref &ref) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        if (!clinicId)
            return AsyncValue<QList<MedicineDispense>>::data({});
        return followLiveQuery(ref, ref.watch(pharmacyRepositoryProvider)->watchRecentDispenses(*clinicId));
    },
    Lifetime::AutoDispose };

} // namespace tovira
