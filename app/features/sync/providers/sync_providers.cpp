/*
 * Wires the sync parts together as providers. The connectivity service feeds the online and
 * backend-answered values, the scheduler is built from hooks read from other providers, and the
 * controller wraps the scheduler. Run results flow back out through the controller's hooks: errors
 * into lastSyncErrorsProvider, the backend's answer into the connectivity service. What is
 * connected or started here is undone through onDispose.
 */
#include "features/sync/providers/sync_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "platform/providers/action_notifier.h"
#include "services/sync/connectivity_service.h"

namespace tovira {

const Provider<std::shared_ptr<ConnectivityService>> connectivityServiceProvider { "connectivityService",
    [](Ref &) { return std::make_shared<ConnectivityService>(); } };

namespace {

// The provider's value follows a boolean signal of the connectivity service.
template<typename Signal>
void followConnectivity(Ref &ref, const std::shared_ptr<ConnectivityService> &service, Signal signal)
{
    // The receiver is the connection's context object: deleting it disconnects the signal, so a
    // service that lives on cannot call into a disposed ref.
    auto *receiver = new QObject;
    QObject::connect(service.get(), signal, receiver,
        [ref](bool value) mutable { ref.set(AsyncValue<bool>::data(value)); });
    ref.onDispose([receiver] { delete receiver; });
}

} // namespace

const Provider<AsyncValue<bool>> isOnlineProvider { "isOnline",
    [](Ref &ref) {
        followConnectivity(ref, ref.watch(connectivityServiceProvider), &ConnectivityService::statusChanged);
        // Stays loading until the first statusChanged, which readers see as not known yet rather
        // than as offline.
        return AsyncValue<bool>::loading();
    } };

const Provider<AsyncValue<bool>> backendAnsweredProvider { "backendAnswered",
    [](Ref &ref) {
        const std::shared_ptr<ConnectivityService> service = ref.watch(connectivityServiceProvider);
        followConnectivity(ref, service, &ConnectivityService::backendAnsweredChanged);
        // An answer reported before this provider was built is taken from the service, since its
        // signal has already passed; without one the value is loading.
        const std::optional<bool> known = service->backendAnswered();
        return known ? AsyncValue<bool>::data(*known) : AsyncValue<bool>::loading();
    } };

const Provider<std::shared_ptr<SyncErrorsState>> lastSyncErrorsProvider { "lastSyncErrors",
    [](Ref &) { return makeStateHolder<SyncErrorsState>(); } };

const Provider<SyncTimerFactory> syncTimerFactoryProvider { "syncTimerFactory",
    [](Ref &) { return SyncTimerFactory(); } };

const Provider<SyncStartupGate> syncStartupGateProvider { "syncStartupGate",
    [](Ref &) { return SyncStartupGate(); } };

const Provider<std::shared_ptr<SyncScheduler>> syncSchedulerProvider { "syncScheduler",
    [](Ref &ref) {
        const std::shared_ptr<ConnectivityService> connectivity = ref.read(connectivityServiceProvider);
        SyncScheduler::Hooks hooks;
        hooks.profile = ref.read(signedInProfileProvider);
        hooks.engine = ref.read(syncEngineProvider);
        // Captures the shared_ptr, so the hook keeps the service alive as long as the hook itself
        // exists.
        hooks.isOnlineNow = [connectivity] { return connectivity->isOnlineNow(); };
        hooks.makeTimer = ref.read(syncTimerFactoryProvider);
        hooks.startupSettled = ref.read(syncStartupGateProvider);
        // The second argument is a raw pointer and owns nothing; shared ownership travels in the
        // isOnlineNow hook.
        auto scheduler = std::make_shared<SyncScheduler>(std::move(hooks), connectivity.get());
        followPendingCount(ref, scheduler);
        // The captured shared_ptr keeps the scheduler alive until dispose has been called on it.
        ref.onDispose([scheduler] { scheduler->dispose(); });
        return scheduler;
    } };

const Provider<std::shared_ptr<SyncStateNotifier>> syncControllerProvider { "syncController",
    [](Ref &ref) {
        // Guarded: a run still going when the container ends must not reach into it.
        QPointer<ProviderContainer> container = ref.container();
        const std::shared_ptr<ConnectivityService> connectivity = ref.read(connectivityServiceProvider);
        SyncStateNotifier::Hooks hooks;
        // The errors holder is looked up at each publish, not when the hook is made; once the
        // container is gone, the errors are dropped.
        hooks.publishErrors = [container](QList<SyncError> errors) {
            if (container)
                container->read(lastSyncErrorsProvider)->set(std::move(errors));
        };
        hooks.reportBackendAnswered
            = [connectivity](bool answered) { connectivity->setBackendAnswered(answered); };
        auto notifier
            = makeStateHolder<SyncStateNotifier>(ref.watch(syncSchedulerProvider), std::move(hooks));
        ref.listen(
            pendingChangesCountProvider, [weak = std::weak_ptr(notifier)](const AsyncValue<qint64> &value) {
                // The listener holds the notifier weakly, so the subscription does not extend its
                // life. A count without a value is passed on as none, not as 0.
                if (auto self = weak.lock())
                    self->pendingCountChanged(value.valueOrNone());
            });
        ref.onDispose([notifier] { notifier->dispose(); });
        return notifier;
    } };
} // namespace tovira
