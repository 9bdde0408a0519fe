#pragma once

#include "models/sync_error.h"
#include "models/user_profile.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovira {

class ConnectivityService;

/// The scheduler's timer periods.
struct SyncIntervals
{
    std::chrono::milliseconds periodic = std::chrono::seconds(300);
    std::chrono::milliseconds debounce = std::chrono::seconds(3);
};

/// A timer as the scheduler uses it. The default runs on QTimer; tests hand in timers of a
/// clock they advance themselves.
class SyncTimer
{
public:
    virtual ~SyncTimer() = default;
    /// (Re)starts: calls `timeout` after `interval`, and again every `interval` when repeating,
    /// until stopped.
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> timeout) = 0;
    virtual void stop() = 0;
};
using SyncTimerFactory = std::function<std::unique_ptr<SyncTimer>()>;
/// Runs an action now or later, as long as the context lives.
using SyncStartupGate = std::function<void(QObject *context, std::function<void()> action)>;

/// One engine as the scheduler uses it for one run.
struct SyncEngine
{
    std::function<QCoro::Task<void>(QString clinicId, QString userId)> syncAll;
    std::function<QList<SyncError>()> lastErrors;
    /// The pending-change total of the engine's database, read afresh. When given, the
    /// failures of a run whose rows have all synced since (a pull of the same run brought
    /// them) are not reported.
    std::function<QCoro::Task<qint64>()> pendingCount = {};
    /// Whether the run wrote rows it pulled; when not given, no run says so.
    std::function<bool()> changedRows = {};
};

/// How one run ended.
struct SyncRunOutcome
{
    bool failed = false;
    /// Whether the backend answered: a completed run, or a failure it answered; none for a
    /// failure of the device itself (its database).
    std::optional<bool> answered;
    /// What ended the run in the user's words; empty after a run that completed.
    QString failure;
    /// The failed items of the run.
    QList<SyncError> failures;
    /// The run's pull wrote rows, so what was computed once from the local rows is out of date.
    bool changedRows = false;
};

/// Decides when the synchronisation engine runs (start-up, a regular timer, reconnection,
/// shortly after new local changes, on request) and runs it, one run at a time with at most
/// one rerun.
class SyncScheduler : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<std::optional<UserProfile>()> profile;
        std::function<SyncEngine()> engine;
        std::function<QCoro::Task<bool>()> isOnlineNow;
        /// Makes the scheduler's timers; QTimer-based ones when not given.
        SyncTimerFactory makeTimer;
        /// Calls the action once the start-up has settled (the first screen's figures are in);
        /// the start-up run waits for it. At once when not given.
        SyncStartupGate startupSettled;
    };
    /// Starts the triggers; the start-up check runs from the event loop, after the constructor.
    /// The connectivity service's changes are followed when one is given.
    SyncScheduler(Hooks hooks, ConnectivityService *connectivity, SyncIntervals intervals = {},
        QObject *parent = nullptr);
    ~SyncScheduler() override;

    /// Runs the engine once; completes at once when nobody is signed in or a run is going (that
    /// run is then followed by one more). Never fails: the outcome tells.
    QCoro::Task<void> runNow();
    /// Stops every trigger; nothing runs after it, and a run still going reports nothing.
    void dispose();
    [[nodiscard]] bool isDisposed() const { return _disposed; }

    /// A new state of the pending-change count: its number (the last one for a loading or
    /// failed state) and whether it is a failure. A rise from the last number known schedules
    /// a run shortly after.
    void pendingCountChanged(std::optional<qint64> count, bool failed = false);
    /// The count's value when the scheduler starts listening; it schedules nothing.
    void seedPendingCount(std::optional<qint64> count) { _lastCount = count; }
    /// A connectivity notice.
    void connectivityChanged(bool online);

Q_SIGNALS:
    void runStarted();
    /// A run has its outcome; it still counts as going, so a request made here is a rerun.
    void runFinished(const tovira::SyncRunOutcome &outcome);
    /// The run is over and the next may start.
    void runEnded(bool changedRows);

private:
    void startRun();
    QCoro::Task<void> checkAtStart();
    [[nodiscard]] std::unique_ptr<SyncTimer> makeTimer() const;

    Hooks _hooks;
    SyncIntervals _intervals;
    QMetaObject::Connection _connectivitySubscription;
    std::unique_ptr<SyncTimer> _periodicTimer;
    /// Made at the first rise of the count; restarted at each further rise.
    std::unique_ptr<SyncTimer> _debounceTimer;
    std::optional<qint64> _lastCount;
    bool _online = false;
    bool _running = false;
    bool _rerunRequested = false;
    bool _disposed = false;
};

} // namespace tovira
