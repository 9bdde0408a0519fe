#include "features/security/providers/app_lock_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "platform/providers/app_database_provider.h"

namespace tovira {

const Provider<std::shared_ptr<AppLockService>> appLockServiceProvider { "appLockService",
    [](Ref &ref) { return std::make_shared<AppLockService>(ref.watch(secureStoreProvider)); } };

const Provider<std::shared_ptr<AppLockNotifier>> appLockProvider { "appLock",
    [](Ref &ref) {
        auto notifier = makeStateHolder<AppLockNotifier>(ref.watch(appLockServiceProvider));
        QPointer<AppLockNotifier> guarded(notifier.get());
        // Every new session state, not only a new user, re-checks (and so closes) the lock;
        // a replaced session holder (after sign-out) is followed too.
        ref.listenState(authProvider, [guarded](const AuthState &state) {
            if (!guarded)
                return;
            guarded->syncUser(state.profile ? std::optional<QString>(state.profile->id()) : std::nullopt);
        });
        return notifier;
    } };

} // namespace tovira
