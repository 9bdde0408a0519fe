/*
 * Supplies patient data to the screens: a repository over the database, and providers that search,
 * read or count through it for the current clinic. Changes of clinic, database or search text
 * reach them through the providers they watch. Live queries go through followClinicQuery, while
 * the single lookup and the figures are coroutines wrapped as AsyncValue.
 */
#include "features/patients/providers/patient_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Shared by the search and the recent list, which differ only in the text passed.
AsyncValue<QList<Patient>> searchIn(Ref &ref, const QString &query)
{
    return followClinicQuery<QList<Patient>>(
        ref, patientRepositoryProvider, [&](const PatientRepository &repository, const QString &clinicId) {
            return repository.watchSearch(query, clinicId);
        });
}

// Parameters are taken by value because the coroutine may be suspended after its caller's
// variables are gone; its own shared_ptr keeps the repository alive meanwhile.
QCoro::Task<Patient> lookUpPatient(
    std::optional<QString> clinicId, std::shared_ptr<PatientRepository> repository, QString id)
{
    // Must come first: without a clinic the caller passes a null repository.
    if (!clinicId)
        throw AppException(lookupLoginRequiredMessage);
    const std::optional<Patient> patient = co_await repository->getPatientById(id, *clinicId);
    if (!patient)
        throw AppException(patientNotFoundMessage);
    co_return *patient;
}

QCoro::Task<OrderedCounts> patientFigures(
    std::optional<QString> clinicId, std::shared_ptr<PatientRepository> repository)
{
    // Signed out gives both keys with zeros and leaves the repository, null in that case,
    // untouched.
    if (!clinicId)
        co_return OrderedCounts { { u"totalPatients"_s, 0 }, { u"newPatientsToday"_s, 0 } };
    co_return co_await repository->getDashboardStats(*clinicId);
}

} // namespace

const Provider<std::shared_ptr<PatientRepository>> patientRepositoryProvider { "patientRepository",
    [](Ref &ref) { return std::make_shared<PatientRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<PatientRegistrationNotifier>> patientRegistrationProvider {
    "patientRegistration",
    [](Ref &ref) {
        // The profile comes as a function asked at call time, so a change of profile does not by
        // itself rebuild this holder.
        return makeStateHolder<PatientRegistrationNotifier>(
            ref.watch(patientRepositoryProvider), ref.watch(signedInProfileProvider));
    }
};

const Provider<std::shared_ptr<PatientEditNotifier>> patientEditProvider { "patientEdit",
    [](Ref &ref) {
        return makeStateHolder<PatientEditNotifier>(
            ref.watch(patientRepositoryProvider), ref.watch(signedInProfileProvider));
    },
    Lifetime::AutoDispose };

const Provider<std::shared_ptr<PatientSearchQuery>> patientSearchQueryProvider { "patientSearchQuery",
    [](Ref &) { return makeStateHolder<PatientSearchQuery>(); }, Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Patient>>> patientSearchProvider { "patientSearch",
    [](Ref &ref) {
        // Watching the text starts a new search at each change to it.
        const QString query = ref.watchState(patientSearchQueryProvider);
        return searchIn(ref, query);
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<ListPage<Patient>>> patientSearchPagesProvider { "patientSearchPages",
    [](Ref &ref) {
        const QString query = ref.watchState(patientSearchQueryProvider);
        return followClinicQuery<ListPage<Patient>>(ref, patientRepositoryProvider,
            [&query](const PatientRepository &repository, const QString &clinicId) {
                return repository.pageSearch(query, clinicId);
            });
    },
    Lifetime::AutoDispose };

// The recent list is the search with an empty text.
const Provider<AsyncValue<QList<Patient>>> recentPatientsProvider { "recentPatients",
    [](Ref &ref) { return searchIn(ref, QString()); }, Lifetime::AutoDispose };

const ProviderFamily<AsyncValue<Patient>, QString> patientByIdProvider { "patientById",
    [](Ref &ref, const QString &id) {
        // Watching the clinic redoes the lookup when it changes; the repository is watched only
        // with a clinic, so signed out none is asked for.
        auto clinicId = ref.watch(currentClinicIdProvider);
        std::shared_ptr<PatientRepository> repository
            = clinicId ? ref.watch(patientRepositoryProvider) : nullptr;
        return asyncFamilyFactory<Patient, QString>([clinicId, repository](Ref, QString patientId) {
            return lookUpPatient(clinicId, repository, patientId);
        })(ref, id);
    },
    Lifetime::KeepAlive };

// Unlike patientByIdProvider, which reads the row once per run, this one keeps watching it, and a
// missing row is an empty value, not a failure.
const ProviderFamily<AsyncValue<std::optional<Patient>>, QString> storedPatientProvider { "storedPatient",
    [](Ref &ref, const QString &id) {
        return followClinicQuery<std::optional<Patient>>(ref, patientRepositoryProvider,
            [&](const PatientRepository &repository, const QString &clinicId) {
                return repository.watchPatient(id, clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<OrderedCounts>> dashboardStatsProvider { "dashboardStats",
    [](Ref &ref) {
        auto clinicId = ref.watch(currentClinicIdProvider);
        // Signed out, the figures are zero without the repository (and its database) being made.
        std::shared_ptr<PatientRepository> repository
            = clinicId ? ref.watch(patientRepositoryProvider) : nullptr;
        // The figures are read once per run; a change of clinic starts another.
        return asyncFactory<OrderedCounts>(
            [clinicId, repository](Ref) { return patientFigures(clinicId, repository); })(ref);
    },
    Lifetime::AutoDispose };

} // namespace tovira
