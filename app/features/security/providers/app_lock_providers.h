#pragma once

#include "features/security/providers/app_lock_notifier.h"
#include "platform/providers/provider_container.h"
#include "services/security/app_lock_service.h"

#include <memory>

namespace tovira {

/// The one PIN lock service over the secure store.
extern const Provider<std::shared_ptr<AppLockService>> appLockServiceProvider;
/// The lock state holder; it re-checks the PIN at every change of the session state.
extern const Provider<std::shared_ptr<AppLockNotifier>> appLockProvider;

} // namespace tovira
