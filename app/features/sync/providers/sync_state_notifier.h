#pragma once

#include "models/sync_error.h"
#include "models/user_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovira {

class ConnectivityService;

/// The phase of synchronisation as the screens show it.
enum class SyncPhase { idle, syncing, error };

/// The controller's timer periods.
struct SyncIntervals
{
    std::chrono::milliseconds periodic = std::chrono::seconds(300);
    std::chrono::milliseconds debounce = std::chrono::seconds(3);
};

/// A timer as the controller uses it. The default runs on QTimer; tests hand in timers of a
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

/// Decides when the synchronisation engine runs (start-up, a regular timer, reconnection,
/// shortly after new local changes, on demand), keeps to one run at a time with at most one
/// rerun, and publishes the phase and the failed items of the last run.
class SyncStateNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sync controller is made by its provider.")
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)

public:
    /// One engine as the controller uses it for one run.
    struct Engine
    {
        std::function<QCoro::Task<void>(QString clinicId, QString userId)> syncAll;
        std::function<QList<SyncError>()> lastErrors;
        /// The pending-change total of the engine's database, read afresh. When given, the
        /// failures of a run whose rows have all synced since (a pull of the same run brought
        /// them) are not published.
        std::function<QCoro::Task<qint64>()> pendingCount = {};
        /// Whether the run wrote rows it pulled; when not given, no run says so.
        std::function<bool()> changedRows = {};
    };
    /// What the controller reads and writes around it; the providers fill these in.
    struct Hooks
    {
        std::function<std::optional<UserProfile>()> profile;
        std::function<Engine()> engine;
        std::function<void(QList<SyncError>)> publishErrors;
        std::function<QCoro::Task<bool>()> isOnlineNow;
        /// Told after each run whether the backend answered it; a run that failed before any
        /// backend call tells nothing.
        std::function<void(bool answered)> reportBackendAnswered {};
        /// Makes the controller's timers; QTimer-based ones when not given.
        SyncTimerFactory makeTimer;
        /// Calls the action once the start-up has settled (the first screen's figures are in);
        /// the start-up run waits for it. At once when not given.
        SyncStartupGate startupSettled;
    };
    /// Starts the triggers; the start-up check runs from the event loop, after the constructor.
    /// The connectivity service's changes are followed when one is given.
    SyncStateNotifier(Hooks hooks, ConnectivityService *connectivity, SyncIntervals intervals = {},
        QObject *parent = nullptr);
    ~SyncStateNotifier() override;

    [[nodiscard]] SyncPhase state() const { return _state; }
    [[nodiscard]] int stateValue() const { return int(_state); }
    /// What ended the last run in the user's words; empty after a run that completed.
    [[nodiscard]] const QString &lastFailure() const { return _lastFailure; }

    /// Runs the engine once; completes at once when nobody is signed in or a run is going (that
    /// run is then followed by one more). Never fails: the phase tells.
    Q_INVOKABLE QCoro::Task<void> syncNow();
    /// Stops every trigger; nothing runs after it, and a run still going publishes nothing.
    void dispose();
    [[nodiscard]] bool isDisposed() const { return _disposed; }

    /// A new state of the pending-change count: its number (the last one for a loading or
    /// failed state) and whether it is a failure. A count of 0 clears the failures published:
    /// every row they name has synced or gone since.
    void pendingCountChanged(std::optional<qint64> count, bool failed = false);
    /// The count's value when the controller starts listening; it schedules nothing.
    void seedPendingCount(std::optional<qint64> count) { _lastCount = count; }
    /// A connectivity notice.
    void connectivityChanged(bool online);

Q_SIGNALS:
    void stateChanged();
    /// A run ended, well or not; `changedRows` when its pull wrote rows, so that what was
    /// computed once from the local rows is out of date.
    void runEnded(bool changedRows);

private:
    void setState(SyncPhase state);
    void publish(QList<SyncError> failures);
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
    SyncPhase _state = SyncPhase::idle;
    QString _lastFailure;
    bool _online = false;
    bool _running = false;
    bool _rerunRequested = false;
    bool _disposed = false;
    /// The failures last published were not empty.
    bool _failuresShown = false;
};

} // namespace tovira

namespace tovira {

/// The failed items of the last finished run, written only by the controller.
class SyncErrorsState : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] const QList<SyncError> &state() const { return _errors; }
    void set(QList<SyncError> errors)
    {
        _errors = std::move(errors);
        Q_EMIT stateChanged();
    }

Q_SIGNALS:
    void stateChanged();
    /// A run ended, well or not; `changedRows` when its pull wrote rows, so that what was
    /// computed once from the local rows is out of date.
    void runEnded(bool changedRows);

private:
    QList<SyncError> _errors;
};

} // namespace tovira
