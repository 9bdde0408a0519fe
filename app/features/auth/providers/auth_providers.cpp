/*
 * Wires up the session: the repository is built over the backend client, the local database and an
 * online check, and the session holder over the repository. Since the repository watches the
 * database provider, invalidating the database rebuilds this chain, which sign-out depends on. The
 * identity, clinic id and theme are derived from the holder's state.
 */
#include "features/auth/providers/auth_providers.h"

#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"
#include "services/sync/connectivity_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthProviders, "tovira.session.auth")

namespace tovira {

namespace {

// Taken by value, so the service lives as long as the check runs.
QCoro::Task<bool> reportsOnline(std::shared_ptr<ConnectivityService> connectivity)
{
    // When the platform cannot tell, read the profile anyway: a failed read still falls back
    // to the cached one.
    try {
        co_return co_await connectivity->isOnlineNow();
    } catch (const std::exception &error) {
        qCWarning(lcAuthProviders) << "connectivity check failed:" << error.what();
        co_return true;
    }
}

} // namespace

const Provider<AuthRepository::OnlineCheck> onlineCheckProvider { "onlineCheck",
    [](Ref &ref) -> AuthRepository::OnlineCheck {
        std::shared_ptr<ConnectivityService> connectivity = ref.watch(connectivityServiceProvider);
        // Only the function is built here; connectivity is asked anew at each call.
        return [connectivity] { return reportsOnline(connectivity); };
    } };

const Provider<LabFileSweep> labFileSweepProvider { "labFileSweep",
    [](Ref &) -> LabFileSweep { return labReportFileSweep(); } };

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider { "authRepository",
    [](Ref &ref) {
        SupabaseClient &client = *ref.watch(backendClientProvider);
        return std::make_shared<AuthRepository>(AuthService(client),
            AuthRepository::remoteClinicReader(client), ref.watch(appDatabaseProvider),
            ref.watch(onlineCheckProvider));
    } };

const Provider<std::shared_ptr<AuthNotifier>> authProvider { "auth",
    [](Ref &ref) {
        // The holder starts restoring the session in its constructor, so first use of this
        // provider sets that off.
        return makeStateHolder<AuthNotifier>(ref.watch(authRepositoryProvider), ref.container());
    } };

const Provider<std::optional<SessionIdentity>> sessionIdentityProvider { "sessionIdentity",
    [](Ref &ref) { return SessionIdentity::of(ref.watchState(authProvider)); } };

const Provider<std::optional<QString>> currentClinicIdProvider { "currentClinicId",
    [](Ref &ref) -> std::optional<QString> {
        const AuthState state = ref.watchState(authProvider);
        // Signed out gives no value at all, so it cannot be mistaken for a clinic with an empty
        // id.
        return state.profile ? std::optional<QString>(state.profile->fields().clinicId) : std::nullopt;
    } };

const Provider<ThemeMode> themeModeProvider { "themeMode",
    [](Ref &ref) {
        const AuthState state = ref.watchState(authProvider);
        // The && binds before the ?:, so a signed-out user gets the light theme.
        return state.profile && state.profile->fields().darkMode ? ThemeMode::dark : ThemeMode::light;
    } };

const Provider<SignedInProfile> signedInProfileProvider { "signedInProfile",
    [](Ref &ref) -> SignedInProfile {
        // The returned function may outlive the container, so it holds a QPointer and answers with
        // no profile once the container is gone.
        QPointer<ProviderContainer> container = ref.container();
        return [container]() -> std::optional<UserProfile> {
            if (!container)
                return std::nullopt;
            // Read at call time rather than watched: each call sees the current profile, and a
            // state change does not rebuild this provider.
            return container->read(authProvider)->state().profile;
        };
    } };

} // namespace tovira
