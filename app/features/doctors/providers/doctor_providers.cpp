/*
 * Builds the doctor feature's provider chain: the database feeds the repository, which serves both
 * the form's notifier and the two clinic-wide lists. The lists differ only in the repository query
 * they follow.
 */
#include "features/doctors/providers/doctor_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"

namespace tovira {

const Provider<std::shared_ptr<DoctorRepository>> doctorRepositoryProvider { "doctorRepository",
    [](Ref &ref) { return std::make_shared<DoctorRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<DoctorNotifier>> doctorFormProvider { "doctorForm",
    [](Ref &ref) {
        // Both the repository and the signed-in profile are watched, so the notifier depends on
        // who is signed in as well as on the database.
        return makeStateHolder<DoctorNotifier>(
            ref.watch(doctorRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Doctor>>> allDoctorsProvider { "allDoctors",
    [](Ref &ref) {
        return followClinicQuery<QList<Doctor>>(
            ref, doctorRepositoryProvider, [](const DoctorRepository &repository, const QString &clinicId) {
                return repository.watchDoctors(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Doctor>>> activeDoctorsProvider { "activeDoctors",
    [](Ref &ref) {
        return followClinicQuery<QList<Doctor>>(
            ref, doctorRepositoryProvider, [](const DoctorRepository &repository, const QString &clinicId) {
                return repository.watchActiveDoctors(clinicId);
            });
    },
    Lifetime::AutoDispose };

} // namespace tovira
