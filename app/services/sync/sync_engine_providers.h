#pragma once

#include "platform/providers/provider_container.h"
#include "services/sync/sync_scheduler.h"

#include <functional>
#include <memory>

namespace tovira {

class SyncService;

/// The engine over the current local database; a new one with each database object.
extern const Provider<std::shared_ptr<SyncService>> syncServiceProvider;
/// The live number of local changes waiting for synchronisation.
extern const Provider<AsyncValue<qint64>> pendingChangesCountProvider;
/// Gives the engine for one run, read anew at each run (after sign-out the database, and so
/// the engine, is new). Tests put a run of their own here.
extern const Provider<std::function<SyncEngine()>> syncEngineProvider;

/// Hands the scheduler the pending count: its value now, where rises are measured from (it
/// starts nothing itself), and each new state after it.
void followPendingCount(Ref &ref, const std::shared_ptr<SyncScheduler> &scheduler);

} // namespace tovira
