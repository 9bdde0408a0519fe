#pragma once

#include "features/sync/providers/sync_state_notifier.h"
#include "platform/providers/provider_container.h"
#include "services/sync/sync_engine_providers.h"

#include <memory>

namespace tovira {

class ConnectivityService;

/// The one connectivity service of the run.
extern const Provider<std::shared_ptr<ConnectivityService>> connectivityServiceProvider;
/// The latest online state; loading until the first notice.
extern const Provider<AsyncValue<bool>> isOnlineProvider;
/// Whether the backend answered the last synchronisation run; loading until a run has ended.
extern const Provider<AsyncValue<bool>> backendAnsweredProvider;
/// The failed items of the last finished run; written by the controller only.
extern const Provider<std::shared_ptr<SyncErrorsState>> lastSyncErrorsProvider;
/// Makes the scheduler's timers; empty: QTimer-based ones. Tests put a clock of their own here.
extern const Provider<SyncTimerFactory> syncTimerFactoryProvider;
/// Holds the start-up run back until the start-up has settled; empty: it runs at once. The
/// application root puts the start-up's own gate here.
extern const Provider<SyncStartupGate> syncStartupGateProvider;
/// Decides when the engine runs and runs it, alive for the container's life.
extern const Provider<std::shared_ptr<SyncScheduler>> syncSchedulerProvider;
/// The state of the scheduler's runs as the screens show it.
extern const Provider<std::shared_ptr<SyncStateNotifier>> syncControllerProvider;

} // namespace tovira
