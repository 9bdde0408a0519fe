#include "features/auth/providers/auth_providers.h"

#include "platform/providers/app_database_provider.h"
#include "platform/providers/backend_client_provider.h"

#include <QNetworkInformation>

namespace tovira {

namespace {

QCoro::Task<bool> systemReportsOnline()
{
    // Any reported connection counts as online; without a backend plug-in assume online, so
    // that the profile is read and a failure still falls back to the cached one.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const auto *information = QNetworkInformation::instance();
    co_return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

const Provider<AuthRepository::OnlineCheck> onlineCheckProvider { "onlineCheck",
    [](Ref &) -> AuthRepository::OnlineCheck { return systemReportsOnline; } };

const Provider<LabFileSweep> labFileSweepProvider { "labFileSweep",
    [](Ref &) -> LabFileSweep { return [](ProviderContainer &) {}; } };

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider { "authRepository",
    [](Ref &ref) {
        SupabaseClient &client = *ref.watch(backendClientProvider);
        return std::make_shared<AuthRepository>(AuthService(client),
            AuthRepository::remoteClinicReader(client), ref.watch(appDatabaseProvider),
            ref.watch(onlineCheckProvider));
    } };

const Provider<std::shared_ptr<AuthNotifier>> authProvider { "auth",
    [](Ref &ref) {
        return makeStateHolder<AuthNotifier>(ref.watch(authRepositoryProvider), ref.container());
    } };

const Provider<std::optional<QString>> currentClinicIdProvider { "currentClinicId",
    [](Ref &ref) -> std::optional<QString> {
        const AuthState state = ref.watchState(authProvider);
        return state.profile ? std::optional<QString>(state.profile->clinicId()) : std::nullopt;
    } };

const Provider<ThemeMode> themeModeProvider { "themeMode",
    [](Ref &ref) {
        const AuthState state = ref.watchState(authProvider);
        return state.profile && state.profile->darkMode() ? ThemeMode::dark : ThemeMode::light;
    } };

} // namespace tovira
