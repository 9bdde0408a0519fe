/*
 * Funnels every reason to synchronise into runNow: the start-up check, the periodic timer, coming
 * online and a rise of the pending count all go through startRun. A run fetches the profile and a
 * new engine from the hooks, awaits the engine, turns any exception into an outcome and reports it
 * by signals. _running and _rerunRequested keep runs from overlapping, and _disposed silences
 * everything. These flags have no lock, so calls belong on one thread. Slots and awaited work may
 * delete the scheduler, hence the QPointer checks after them.
 */
#include "services/sync/sync_scheduler.h"

#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"
#include "services/local_db/sql/sql_errors.h"
#include "services/sync/connectivity_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSyncScheduler, "tovira.sync.controller", QtInfoMsg)

namespace tovira {

namespace {

class QtSyncTimer final : public SyncTimer
{
public:
    QtSyncTimer()
    {
        // Connected once; start() only swaps the callback. The sender is a member, so the
        // connection cannot outlive the captured object.
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            // A copy: the callback may restart this timer with a new one.
            const std::function<void()> timeout = _timeout;
            if (timeout)
                timeout();
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> timeout) override
    {
        _timeout = std::move(timeout);
        _timer.setSingleShot(!repeating);
        // Starting a running QTimer restarts its interval, which the debounce relies on.
        _timer.start(interval);
    }
    void stop() override { _timer.stop(); }

private:
    QTimer _timer;
    std::function<void()> _timeout;
};

} // namespace

SyncScheduler::SyncScheduler(
    Hooks hooks, ConnectivityService *connectivity, SyncIntervals intervals, QObject *parent)
    : QObject(parent)
    , _hooks(std::move(hooks))
    , _intervals(intervals)
{
    if (connectivity)
        _connectivitySubscription = connect(
            connectivity, &ConnectivityService::statusChanged, this, &SyncScheduler::connectivityChanged);
    _periodicTimer = makeTimer();
    // A tick while offline is dropped, not saved up; coming online starts a run of its own.
    _periodicTimer->start(_intervals.periodic, true, [this] {
        if (_online)
            startRun();
    });
    // With this object as context, the queued call is dropped if the scheduler is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { checkAtStart(); }, Qt::QueuedConnection);
}

SyncScheduler::~SyncScheduler()
{
    dispose();
}

std::unique_ptr<SyncTimer> SyncScheduler::makeTimer() const
{
    if (_hooks.makeTimer)
        return _hooks.makeTimer();
    return std::make_unique<QtSyncTimer>();
}

QCoro::Task<void> SyncScheduler::checkAtStart()
{
    if (!_hooks.isOnlineNow || _disposed)
        co_return;
    QPointer<SyncScheduler> self(this);
    bool online = false;
    try {
        online = co_await _hooks.isOnlineNow();
    } catch (const std::exception &) {
        // A check that throws counts as offline, as online is still false.
        qCInfo(lcSyncScheduler) << "the start-up online check failed";
    }
    if (!self || _disposed)
        co_return;
    _online = online;
    if (!online)
        co_return;
    if (!_hooks.startupSettled) {
        startRun();
        co_return;
    }
    _hooks.startupSettled(this, [this] {
        if (!_disposed)
            startRun();
    });
}

void SyncScheduler::connectivityChanged(bool online)
{
    // Only the change from offline to online starts a run: the notices false, true, true give one.
    const bool cameOnline = online && !_online;
    _online = online;
    if (cameOnline)
        startRun();
}

void SyncScheduler::pendingCountChanged(std::optional<qint64> count, bool failed)
{
    const std::optional<qint64> previous = _lastCount;
    // A state without a number keeps the last one: 2, none, 2 is no rise, while 2, none, 3 is one.
    const std::optional<qint64> next = count ? count : previous;
    _lastCount = next;
    if (failed && !next)
        return;
    if (next.value_or(0) <= previous.value_or(0) || !_online || _disposed)
        return;
    if (!_debounceTimer)
        _debounceTimer = makeTimer();
    // Each rise restarts the wait, so with 3 s, rises at 0, 1 and 2 s lead to one run at 5 s.
    _debounceTimer->start(_intervals.debounce, false, [this] { startRun(); });
}

void SyncScheduler::startRun()
{
    // Started without waiting; runNow never fails.
    runNow();
}

QCoro::Task<void> SyncScheduler::runNow()
{
    if (_disposed || !_hooks.profile)
        co_return;
    const std::optional<UserProfile> profile = _hooks.profile();
    if (!profile)
        co_return;
    if (_running) {
        // A flag, not a counter: three requests during a run give one rerun.
        _rerunRequested = true;
        co_return;
    }
    // Set before the signal, so a slot that calls runNow asks for a rerun instead of starting a
    // second run.
    _running = true;
    QPointer<SyncScheduler> self(this);
    Q_EMIT runStarted();
    if (!self)
        co_return;
    // Making the engine can fail too (the local database does not open): that is a failed run,
    // not a scheduler stuck in "running".
    std::optional<SyncEngine> engine;
    SyncRunOutcome outcome;
    try {
        engine = _hooks.engine();
        auto run = engine->syncAll(profile->fields().clinicId, profile->fields().id);
        co_await std::move(run);
        outcome.answered = true;
    } catch (const AppException &error) {
        outcome.failed = true;
        outcome.answered = !error.isConnectionFailure();
        outcome.failure = error.message();
    } catch (const BackendFailure &error) {
        outcome.failed = true;
        outcome.answered = error.kind != BackendFailure::Kind::Network;
        outcome.failure = AppException::fromSupabase(error).message();
    } catch (const SqlError &error) {
        // The local database's own words (a full disk) say what the user can do.
        outcome.failed = true;
        // answered stays empty here, as a database error tells nothing about the backend.
        outcome.failure = error.message();
    } catch (const std::exception &error) {
        outcome.failed = true;
        outcome.failure = AppException::fromSupabase(error).message();
    } catch (...) {
        outcome.failed = true;
        outcome.failure = AppException::fromSupabase(std::current_exception()).message();
    }
    if (outcome.failed)
        qCInfo(lcSyncScheduler) << "synchronisation run failed";
    // The engine is empty when the hook that makes it threw.
    outcome.failures = engine ? engine->lastErrors() : QList<SyncError> {};
    if (self && !_disposed && !outcome.failures.isEmpty() && engine && engine->pendingCount) {
        try {
            auto counting = engine->pendingCount();
            const auto pending = co_await std::move(counting);
            // Only the item list is cleared; failed and failure keep their values. If counting
            // throws, the list stays too.
            if (pending == 0)
                outcome.failures.clear();
        } catch (const std::exception &) {
            qCInfo(lcSyncScheduler) << "the pending count after the run could not be read";
        }
    }
    // Disposed meanwhile: whoever shows the outcome may be gone.
    if (!self || _disposed)
        co_return;
    outcome.changedRows = engine && engine->changedRows && engine->changedRows();
    Q_EMIT runFinished(outcome);
    if (!self)
        co_return;
    // Cleared between the two signals, so a slot of runEnded can already start the next run.
    _running = false;
    Q_EMIT runEnded(outcome.changedRows);
    if (!self)
        co_return;
    if (_rerunRequested) {
        // Reset before starting, so that requests made during the rerun count afresh.
        _rerunRequested = false;
        startRun();
    }
}

void SyncScheduler::dispose()
{
    if (_disposed)
        return;
    // Does not cancel a run in progress: its coroutine sees this flag when it resumes and returns
    // without signals.
    _disposed = true;
    disconnect(_connectivitySubscription);
    if (_periodicTimer)
        _periodicTimer->stop();
    if (_debounceTimer)
        _debounceTimer->stop();
}

} // namespace tovira
