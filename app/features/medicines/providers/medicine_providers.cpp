/*
 * Wires the medicine repository to the screens: one provider makes the repository over the app
 * database, one makes the notifier for writes, and the rest are queries for the current clinic.
 * Each query gives followClinicQuery the repository provider and a lambda that turns a repository
 * and a clinic id into the query, so clinic handling stays in one place. The queries are
 * auto-disposed, while the repository and the notifier keep the default lifetime.
 */
#include "features/medicines/providers/medicine_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"

namespace tovira {

namespace {

// The limit handed to the tracked medicines query; raising it lengthens that list.
constexpr int trackedCount = 2;

} // namespace

const Provider<std::shared_ptr<MedicineRepository>> medicineRepositoryProvider { "medicineRepository",
    [](Ref &ref) { return std::make_shared<MedicineRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<MedicineNotifier>> medicineFormProvider { "medicineForm",
    [](Ref &ref) {
        // The notifier is built from both the repository and the signed-in profile, so its writes
        // belong to that user's clinic.
        return makeStateHolder<MedicineNotifier>(
            ref.watch(medicineRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Medicine>>> allMedicinesProvider { "allMedicines",
    [](Ref &ref) {
        return followClinicQuery<QList<Medicine>>(ref, medicineRepositoryProvider,
            [](const MedicineRepository &repository, const QString &clinicId) {
                return repository.watchMedicines(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<ListPage<Medicine>>> medicinePagesProvider { "medicinePages",
    [](Ref &ref) {
        // Takes the same route as the full list, but the value is a ListPage, which a paged list
        // model can read on from.
        return followClinicQuery<ListPage<Medicine>>(ref, medicineRepositoryProvider,
            [](const MedicineRepository &repository, const QString &clinicId) {
                return repository.pageMedicines(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<std::pair<qint64, qint64>>> medicineCountsProvider { "medicineCounts",
    [](Ref &ref) {
        return followClinicQuery<std::pair<qint64, qint64>>(ref, medicineRepositoryProvider,
            [](const MedicineRepository &repository, const QString &clinicId) {
                // The pair's order matters to readers: the total first, the active medicines
                // second.
                return repository.watchMedicineCounts(clinicId);
            });
    },
    Lifetime::AutoDispose };

const ProviderFamily<AsyncValue<QList<Medicine>>, QString> medicineSearchProvider { "medicineSearch",
    [](Ref &ref, const QString &query) {
        return followClinicQuery<QList<Medicine>>(ref, medicineRepositoryProvider,
            [query](const MedicineRepository &repository, const QString &clinicId) {
                return repository.watchMedicineSearch(clinicId, query);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Medicine>>> lowStockMedicinesProvider { "lowStockMedicines",
    [](Ref &ref) {
        return followClinicQuery<QList<Medicine>>(ref, medicineRepositoryProvider,
            [](const MedicineRepository &repository, const QString &clinicId) {
                return repository.watchLowStockMedicines(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<qint64>> lowStockCountProvider { "lowStockCount",
    [](Ref &ref) {
        // Asks the repository for a number, so a badge need not load the low-stock records just to
        // count them.
        return followClinicQuery<qint64>(ref, medicineRepositoryProvider,
            [](const MedicineRepository &repository, const QString &clinicId) {
                return repository.watchLowStockCount(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Medicine>>> trackedMedicinesProvider { "trackedMedicines",
    [](Ref &ref) {
        return followClinicQuery<QList<Medicine>>(ref, medicineRepositoryProvider,
            [](const MedicineRepository &repository, const QString &clinicId) {
                return repository.watchTrackedMedicines(clinicId, trackedCount);
            });
    },
    Lifetime::AutoDispose };

} // namespace tovira
