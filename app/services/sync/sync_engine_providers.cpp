/*
 * Wires the sync engine, its pending count and the scheduler to the provider container. The engine
 * is built from the current database and backend client, and the scheduler reaches it through a
 * factory that looks it up when a run begins. The count flows from a database watch through a
 * provider into the scheduler.
 */
#include "services/sync/sync_engine_providers.h"

#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/pending_changes_total.h"
#include "services/sync/sync_service.h"

#include <QPointer>

#include <stdexcept>

namespace tovira {

const Provider<std::shared_ptr<SyncService>> syncServiceProvider { "syncService", [](Ref &ref) {
                                                                      return std::make_shared<SyncService>(
                                                                          ref.watch(appDatabaseProvider),
                                                                          *ref.watch(backendClientProvider));
                                                                  } };

const Provider<AsyncValue<qint64>> pendingChangesCountProvider { "pendingChangesCount",
    [](Ref &ref) {
        // The provider reads as loading until the database delivers its first count. The dispose
        // handler holds both the stream and the subscription, which keeps them alive until the
        // provider ends and the subscription is cancelled.
        auto stream = std::make_shared<BroadcastStream<qint64>>(
            ref.watch(appDatabaseProvider)->watchPendingChangesCount());
        auto subscription = std::make_shared<Subscription>(
            stream->listen([ref](const qint64 &count) mutable { ref.set(AsyncValue<qint64>::data(count)); }));
        ref.onDispose([stream, subscription] { subscription->cancel(); });
        return AsyncValue<qint64>::loading();
    } };

const Provider<std::function<SyncEngine()>> syncEngineProvider { "syncEngine",
    [](Ref &ref) -> std::function<SyncEngine()> {
        // The factory may outlive the container, so it holds a guarded pointer that turns null and
        // is checked at each call.
        QPointer<ProviderContainer> container = ref.container();
        return [container] {
            if (!container)
                throw std::runtime_error("the provider container has ended");
            // All four functions share this one engine, so the errors and changed rows asked for
            // after a run belong to that run, even if the provider has since moved to a new
            // database.
            std::shared_ptr<SyncService> engine = container->read(syncServiceProvider);
            return SyncEngine { [engine](QString clinicId, QString userId) {
                                   return engine->syncAll(clinicId, userId);
                               },
                [engine] { return engine->lastErrors(); },
                [engine] { return pendingChangesTotal(engine->database()); },
                [engine] { return engine->lastRunChangedRows(); } };
        };
    } };

void followPendingCount(Ref &ref, const std::shared_ptr<SyncScheduler> &scheduler)
{
    // Seeded before listening, so the first notice is measured against a known count.
    scheduler->seedPendingCount(ref.read(pendingChangesCountProvider).valueOrNone());
    // The weak pointer keeps the listener from holding the scheduler alive; once it is gone,
    // notices do nothing.
    ref.listen(
        pendingChangesCountProvider, [weak = std::weak_ptr(scheduler)](const AsyncValue<qint64> &value) {
            if (auto self = weak.lock())
                self->pendingCountChanged(value.valueOrNone(), value.hasError());
        });
}

} // namespace tovira
