#include "features/medicines/providers/medicine_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/live_query_value.h"

namespace tovira {

namespace {

constexpr int trackedCount = 2;

template<class F>
AsyncValue<QList<Medicine>> medicinesOfClinic(Ref &ref, F query)
{
    const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
    if (!clinicId)
        return AsyncValue<QList<Medicine>>::data({});
    return followLiveQuery(ref, query(*ref.watch(medicineRepositoryProvider), *clinicId));
}

} // namespace

const Provider<std::shared_ptr<MedicineRepository>> medicineRepositoryProvider { "medicineRepository",
    [](Ref &ref) { return std::make_shared<MedicineRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<MedicineNotifier>> medicineFormProvider { "medicineForm",
    [](Ref &ref) {
        return makeStateHolder<MedicineNotifier>(
            ref.watch(medicineRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Medicine>>> allMedicinesProvider { "allMedicines",
    [](Ref &ref) {
        return medicinesOfClinic(ref, [](const MedicineRepository &repository, const QString &clinicId) {
            return repository.watchMedicines(clinicId);
        });
    },
    Lifetime::AutoDispose };

const ProviderFamily<AsyncValue<QList<Medicine>>, QString> medicineSearchProvider { "medicineSearch",
    [](Ref &ref, const QString &query) {
        return medicinesOfClinic(ref, [query](const MedicineRepository &repository, const QString &clinicId) {
            return repository.watchMedicineSearch(clinicId, query);
        });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Medicine>>> lowStockMedicinesProvider { "lowStockMedicines",
    [](Ref &ref) {
        return medicinesOfClinic(ref, [](const MedicineRepository &repository, const QString &clinicId) {
            return repository.watchLowStockMedicines(clinicId);
        });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<qint64>> lowStockCountProvider { "lowStockCount",
    [](Ref &ref) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        if (!clinicId)
            return AsyncValue<qint64>::data(0);
        return followLiveQuery(ref, ref.watch(medicineRepositoryProvider)->watchLowStockCount(*clinicId));
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Medicine>>> trackedMedicinesProvider { "trackedMedicines",
    [](Ref &ref) {
        return medicinesOfClinic(ref, [](const MedicineRepository &repository, const QString &clinicId) {
            return repository.watchTrackedMedicines(clinicId, trackedCount);
        });
    },
    Lifetime::AutoDispose };

} // namespace tovira
