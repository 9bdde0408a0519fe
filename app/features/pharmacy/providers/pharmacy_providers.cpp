/*
 * Builds the pharmacy's objects on one another: the database gives the repository, and the
 * repository serves both the dispensing holder and the live list of recent dispensings.
 */
#include "features/pharmacy/providers/pharmacy_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"

namespace tovira {

const Provider<std::shared_ptr<PharmacyRepository>> pharmacyRepositoryProvider { "pharmacyRepository",
    [](Ref &ref) { return std::make_shared<PharmacyRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<DispenseNotifier>> dispenseFormProvider { "dispenseForm",
    [](Ref &ref) {
        // The signed-in profile is watched along with the repository, so the holder depends on
        // both.
        return makeStateHolder<DispenseNotifier>(
            ref.watch(pharmacyRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<MedicineDispense>>> recentDispensesProvider { "recentDispenses",
    [](Ref &ref) {
        // The clinic id comes from followClinicQuery, so the query itself needs no sign-in check.
        // Unlike the two providers above, this one is disposed of automatically when unused.
        return followClinicQuery<QList<MedicineDispense>>(ref, pharmacyRepositoryProvider,
            [](const PharmacyRepository &repository, const QString &clinicId) {
                return repository.watchRecentDispenses(clinicId);
            });
    },
    Lifetime::AutoDispose };

} // namespace tovira
