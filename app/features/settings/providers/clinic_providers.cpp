/*
 * Ties the current clinic to the clinic id of whoever is signed in. The provider watches the id,
 * reads the clinic from the backend and writes a copy to the local database, while the value it
 * gives is the backend's. Printed documents take their clinic name from that local copy, so
 * printing makes no clinic request.
 */
#include "features/settings/providers/clinic_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database.h"
#include "services/local_db/app_database_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// The parameters are taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<std::optional<Clinic>> readAndCache(
    std::shared_ptr<ClinicRepository> repository, std::shared_ptr<AppDatabase> database, QString clinicId)
{
    const Clinic clinic = co_await repository->getClinic(clinicId);
    ClinicsCacheTableCompanion row;
    row.id = clinic->id;
    row.name = clinic->name;
    row.inviteCode = clinic->inviteCode;
    row.isActive = clinic->isActive;
    // Awaited before the clinic is returned, so a read that has finished has its row in the cache.
    co_await database->cacheClinic(std::move(row));
    co_return clinic;
}

} // namespace

const Provider<std::shared_ptr<ClinicRepository>> clinicRepositoryProvider { "clinicRepository",
    [](Ref &ref) {
        return std::make_shared<ClinicRepository>(ClinicService(*ref.watch(backendClientProvider)));
    } };

const Provider<AsyncValue<std::optional<Clinic>>> currentClinicProvider { "currentClinic",
    [](Ref &ref) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        // Signed out is a finished value holding no clinic, not a loading or failed one, and the
        // backend is not asked.
        if (!clinicId)
            return AsyncValue<std::optional<Clinic>>::data(std::nullopt);
        std::shared_ptr<ClinicRepository> repository = ref.watch(clinicRepositoryProvider);
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        return asyncFactory<std::optional<Clinic>>([repository, database, clinicId = *clinicId](Ref) {
            return readAndCache(repository, database, clinicId);
        })(ref);
    } };

const Provider<std::shared_ptr<ClinicNotifier>> clinicActionProvider { "clinicAction",
    [](Ref &ref) {
        return makeStateHolder<ClinicNotifier>(
            ref.watch(clinicRepositoryProvider), ref.watch(signedInProfileProvider), ref.container());
    } };

QCoro::Task<QString> printedClinicName(ProviderContainer &container)
{
    const std::optional<QString> clinicId = container.read(currentClinicIdProvider);
    if (!clinicId)
        co_return u"Tovira System"_s;
    // Held here: the container may go while the read is awaited.
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    auto reading = database->getCachedClinic(*clinicId);
    const auto cached = co_await std::move(reading);
    // With no cached row the default name is printed, the same as when signed out.
    co_return cached ? cached->name : u"Tovira System"_s;
}

} // namespace tovira
