#include "features/sync/providers/sync_state_notifier.h"

#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"
#include "core/utils/notifying_setter.h"
#include "services/local_db/sql/sql_errors.h"
#include "services/sync/connectivity_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSyncController, "tovira.sync.controller", QtInfoMsg)

namespace tovira {

namespace {

class QtSyncTimer final : public SyncTimer
{
public:
    QtSyncTimer()
    {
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
        _timer.start(interval);
    }
    void stop() override { _timer.stop(); }

private:
    QTimer _timer;
    std::function<void()> _timeout;
};

} // namespace

SyncStateNotifier::SyncStateNotifier(
    Hooks hooks, ConnectivityService *connectivity, SyncIntervals intervals, QObject *parent)
    : QObject(parent)
    , _hooks(std::move(hooks))
    , _intervals(intervals)
{
    if (connectivity)
        _connectivitySubscription = connect(
            connectivity, &ConnectivityService::statusChanged, this, &SyncStateNotifier::connectivityChanged);
    _periodicTimer = makeTimer();
    _periodicTimer->start(_intervals.periodic, true, [this] {
        if (_online)
            startRun();
    });
    QMetaObject::invokeMethod(
        this, [this] { checkAtStart(); }, Qt::QueuedConnection);
}

SyncStateNotifier::~SyncStateNotifier()
{
    dispose();
}

std::unique_ptr<SyncTimer> SyncStateNotifier::makeTimer() const
{
    if (_hooks.makeTimer)
        return _hooks.makeTimer();
    return std::make_unique<QtSyncTimer>();
}

QCoro::Task<void> SyncStateNotifier::checkAtStart()
{
    if (!_hooks.isOnlineNow || _disposed)
        co_return;
    QPointer<SyncStateNotifier> self(this);
    bool online = false;
    try {
        online = co_await _hooks.isOnlineNow();
    } catch (const std::exception &) {
        qCInfo(lcSyncController) << "the start-up online check failed";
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

void SyncStateNotifier::connectivityChanged(bool online)
{
    const bool cameOnline = online && !_online;
    _online = online;
    if (cameOnline)
        startRun();
}

void SyncStateNotifier::pendingCountChanged(std::optional<qint64> count, bool failed)
{
    const std::optional<qint64> previous = _lastCount;
    const std::optional<qint64> next = count ? count : previous;
    _lastCount = next;
    if (failed && !next)
        return;
    if (count == 0 && _failuresShown && !_disposed)
        publish({});
    if (next.value_or(0) <= previous.value_or(0) || !_online || _disposed)
        return;
    if (!_debounceTimer)
        _debounceTimer = makeTimer();
    _debounceTimer->start(_intervals.debounce, false, [this] { startRun(); });
}

void SyncStateNotifier::startRun()
{
    // Started without waiting; syncNow never fails.
    syncNow();
}

QCoro::Task<void> SyncStateNotifier::syncNow()
{
    if (_disposed || !_hooks.profile)
        co_return;
    const std::optional<UserProfile> profile = _hooks.profile();
    if (!profile)
        co_return;
    if (_running) {
        _rerunRequested = true;
        co_return;
    }
    _running = true;
    setState(SyncPhase::syncing);
    QPointer<SyncStateNotifier> self(this);
    // Making the engine can fail too (the local database does not open): that is a failed run,
    // not a controller stuck in "running".
    std::optional<Engine> engine;
    bool failed = false;
    // Whether the backend answered: a completed run, or a failure it answered; none for a
    // failure of the device itself (its database).
    std::optional<bool> answered;
    QString failure;
    try {
        engine = _hooks.engine();
        auto run = engine->syncAll(profile->clinicId(), profile->id());
        co_await std::move(run);
        answered = true;
    } catch (const AppException &error) {
        failed = true;
        answered = !error.isConnectionFailure();
        failure = error.message();
    } catch (const BackendFailure &error) {
        failed = true;
        answered = error.kind != BackendFailure::Kind::Network;
        failure = AppException::fromSupabase(error).message();
    } catch (const SqlError &error) {
        // The local database's own words (a full disk) say what the user can do.
        failed = true;
        failure = error.message();
    } catch (const std::exception &error) {
        failed = true;
        failure = AppException::fromSupabase(error).message();
    } catch (...) {
        failed = true;
        failure = AppException::fromSupabase(std::current_exception()).message();
    }
    if (failed)
        qCInfo(lcSyncController) << "synchronisation run failed";
    QList<SyncError> failures = engine ? engine->lastErrors() : QList<SyncError> {};
    if (self && !_disposed && !failures.isEmpty() && engine && engine->pendingCount) {
        try {
            auto counting = engine->pendingCount();
            const auto pending = co_await std::move(counting);
            if (pending == 0)
                failures.clear();
        } catch (const std::exception &) {
            qCInfo(lcSyncController) << "the pending count after the run could not be read";
        }
    }
    // Disposed meanwhile: the providers it would publish to may be gone.
    if (!self || _disposed)
        co_return;
    if (answered && _hooks.reportBackendAnswered)
        _hooks.reportBackendAnswered(*answered);
    _lastFailure = failure;
    const bool changedRows = engine && engine->changedRows && engine->changedRows();
    setState(failed ? SyncPhase::error : SyncPhase::idle);
    publish(std::move(failures));
    _running = false;
    Q_EMIT runEnded(changedRows);
    if (!self)
        co_return;
    if (_rerunRequested) {
        _rerunRequested = false;
        startRun();
    }
}

void SyncStateNotifier::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    disconnect(_connectivitySubscription);
    if (_periodicTimer)
        _periodicTimer->stop();
    if (_debounceTimer)
        _debounceTimer->stop();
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
