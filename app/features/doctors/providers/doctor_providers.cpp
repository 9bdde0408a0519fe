#include "features/doctors/providers/doctor_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/live_query_value.h"

namespace tovira {

namespace {

template<class F>
AsyncValue<QList<Doctor>> doctorsOfClinic(Ref &ref, F query)
{
    const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
    if (!clinicId)
        return AsyncValue<QList<Doctor>>::data({});
    return followLiveQuery(ref, query(*ref.watch(doctorRepositoryProvider), *clinicId));
}

} // namespace

const Provider<std::shared_ptr<DoctorRepository>> doctorRepositoryProvider { "doctorRepository",
    [](Ref &ref) { return std::make_shared<DoctorRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<DoctorNotifier>> doctorFormProvider { "doctorForm",
    [](Ref &ref) {
        return makeStateHolder<DoctorNotifier>(
            ref.watch(doctorRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Doctor>>> allDoctorsProvider { "allDoctors",
    [](Ref &ref) {
        return doctorsOfClinic(ref, [](const DoctorRepository &repository, const QString &clinicId) {
            return repository.watchDoctors(clinicId);
        });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Doctor>>> activeDoctorsProvider { "activeDoctors",
    [](Ref &ref) {
        return doctorsOfClinic(ref, [](const DoctorRepository &repository, const QString &clinicId) {
            return repository.watchActiveDoctors(clinicId);
        });
    },
    Lifetime::AutoDispose };

} // namespace tovira
