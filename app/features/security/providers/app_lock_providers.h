#pragma once

#include "features/security/providers/app_lock_notifier.h"
#include "platform/providers/provider_container.h"
#include "services/security/app_lock_service.h"

#include <memory>

namespace tovira {

/// The one PIN lock service over the secure store.
extern const Provider<std::shared_ptr<AppLockService>> appLockServiceProvider;
/// The lock state holder; it re-checks the PIN when who is signed in or their role changes.
extern const Provider<std::shared_ptr<AppLockNotifier>> appLockProvider;

} // namespace tovira
