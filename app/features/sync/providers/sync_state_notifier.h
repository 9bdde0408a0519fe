#pragma once

#include "models/sync_error.h"
#include "services/sync/sync_scheduler.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace tovira {

/// The phase of synchronisation as the screens show it.
enum class SyncPhase { idle, syncing, error };

/// Shows what the scheduler's runs do: the phase, what ended the last run and its failed
/// items. A request to sync goes to the scheduler.
class SyncStateNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sync controller is made by its provider.")
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)

public:
    /// Where the outcome of a run goes; the providers fill these in.
    struct Hooks
    {
        std::function<void(QList<SyncError>)> publishErrors;
        /// Told after each run whether the backend answered it; a run that failed before any
        /// backend call tells nothing.
        std::function<void(bool answered)> reportBackendAnswered;
    };
    SyncStateNotifier(std::shared_ptr<SyncScheduler> scheduler, Hooks hooks = {}, QObject *parent = nullptr);
    ~SyncStateNotifier() override;

    [[nodiscard]] SyncPhase state() const { return _state; }
    [[nodiscard]] int stateValue() const { return int(_state); }
    /// What ended the last run in the user's words; empty after a run that completed.
    [[nodiscard]] const QString &lastFailure() const { return _lastFailure; }

    /// Asks the scheduler for a run; completes at once when nobody is signed in or a run is
    /// going (that run is then followed by one more). Never fails: the phase tells.
    Q_INVOKABLE QCoro::Task<void> syncNow();
    /// Stops showing; a run still going publishes nothing.
    void dispose();
    [[nodiscard]] bool isDisposed() const { return _disposed; }

    /// A new number of pending changes. 0 clears the failures published: every row they name
    /// has synced or gone since.
    void pendingCountChanged(std::optional<qint64> count);

Q_SIGNALS:
    void stateChanged();
    /// A run ended, well or not; `changedRows` when its pull wrote rows, so that what was
    /// computed once from the local rows is out of date.
    void runEnded(bool changedRows);

private:
    void setState(SyncPhase state);
    void publish(QList<SyncError> failures);
    void show(const SyncRunOutcome &outcome);

    std::shared_ptr<SyncScheduler> _scheduler;
    Hooks _hooks;
    QList<QMetaObject::Connection> _subscriptions;
    SyncPhase _state = SyncPhase::idle;
    QString _lastFailure;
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
