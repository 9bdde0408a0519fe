/*
 * Turns the scheduler's run signals into the phase, failure text and failed items that the screens
 * show. A started run sets the syncing phase; a finished one goes through show(), which hands its
 * results to the hooks and updates the state. Requests travel the other way, from syncNow() to the
 * scheduler. dispose() cuts the connections for good, and the destructor runs it too.
 */
#include "features/sync/providers/sync_state_notifier.h"

#include "core/utils/notifying_setter.h"

namespace tovira {

SyncStateNotifier::SyncStateNotifier(std::shared_ptr<SyncScheduler> scheduler, Hooks hooks, QObject *parent)
    : QObject(parent)
    , _scheduler(std::move(scheduler))
    , _hooks(std::move(hooks))
{
    _subscriptions = {
        connect(_scheduler.get(), &SyncScheduler::runStarted, this, [this] { setState(SyncPhase::syncing); }),
        connect(_scheduler.get(), &SyncScheduler::runFinished, this, &SyncStateNotifier::show),
        connect(_scheduler.get(), &SyncScheduler::runEnded, this, &SyncStateNotifier::runEnded),
    };
}

SyncStateNotifier::~SyncStateNotifier()
{
    dispose();
}

QCoro::Task<void> SyncStateNotifier::syncNow()
{
    if (_disposed)
        co_return;
    // Kept across the run: the provider may let go of it meanwhile.
    const std::shared_ptr<SyncScheduler> scheduler = _scheduler;
    co_await scheduler->runNow();
}

void SyncStateNotifier::show(const SyncRunOutcome &outcome)
{
    if (outcome.answered && _hooks.reportBackendAnswered)
        _hooks.reportBackendAnswered(*outcome.answered);
    // Stored before the phase changes, because stateChanged carries no data: a listener that reads
    // lastFailure() on the signal must find this run's text.
    _lastFailure = outcome.failure;
    setState(outcome.failed ? SyncPhase::error : SyncPhase::idle);
    publish(outcome.failures);
}

void SyncStateNotifier::pendingCountChanged(std::optional<qint64> count)
{
    // An unknown count (nullopt) does not equal 0, so it leaves the failures standing.
    // _failuresShown keeps repeated zeros from publishing an empty list again.
    if (count == 0 && _failuresShown && !_disposed)
        publish({});
}

void SyncStateNotifier::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    for (const QMetaObject::Connection &subscription : std::as_const(_subscriptions))
        disconnect(subscription);
}

void SyncStateNotifier::publish(QList<SyncError> failures)
{
    _failuresShown = !failures.isEmpty();
    if (_hooks.publishErrors)
        _hooks.publishErrors(std::move(failures));
}

void SyncStateNotifier::setState(SyncPhase state)
{
    setNotifying(this, _state, state, &SyncStateNotifier::stateChanged);
}

} // namespace tovira
