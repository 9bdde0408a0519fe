#include "features/security/providers/app_lock_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "platform/providers/clock_provider.h"
#include "services/local_db/app_database_provider.h"

namespace tovira {

const Provider<std::shared_ptr<AppLockService>> appLockServiceProvider { "appLockService",
    [](Ref &ref) { return std::make_shared<AppLockService>(ref.watch(secureStoreProvider), *ref.watch(clockProvider)); } };

const Provider<std::shared_ptr<AppLockNotifier>> appLockProvider { "appLock",
    [](Ref &ref) {
        auto notifier = makeStateHolder<AppLockNotifier>(ref.watch(appLockServiceProvider));
        QPointer<AppLockNotifier> guarded(notifier.get());
        // A new user or role re-checks (and so closes) the lock; a saved profile, a dark-mode
        // switch or a failed save leaves it as it is.
        ref.listen(
            sessionIdentityProvider,
            [guarded](const std::optional<SessionIdentity> &identity) {
                if (guarded)
                    guarded->syncUser(identity ? std::optional<QString>(identity->userId) : std::nullopt);
            },
            true);
        return notifier;
    } };

} // namespace tovira
