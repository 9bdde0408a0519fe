#pragma once

#include "features/security/providers/app_lock_state.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tovira {

class AppLockService;
class Clock;

/// Holds the PIN lock state: follows the signed-in user, closes while it checks for a PIN,
/// stays closed when one exists, opens on the right PIN and closes again in the background.
/// A secure-store failure is shown through `error` and never leaves the lock open.
class AppLockNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The lock holder is made by its provider.")
    Q_PROPERTY(tovira::AppLockState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// Milliseconds since the epoch before which no PIN is checked (after too many wrong
    /// tries in a row); 0 when a try may be made at once.
    Q_PROPERTY(qint64 retryAt READ retryAt NOTIFY retryAtChanged)

public:
    explicit AppLockNotifier(std::shared_ptr<AppLockService> service, QObject *parent = nullptr);
    ~AppLockNotifier() override;

    [[nodiscard]] const AppLockState &state() const { return _state; }
    [[nodiscard]] bool locked() const { return _state.locked; }
    [[nodiscard]] bool enabled() const { return _state.enabled; }
    [[nodiscard]] QString userId() const { return _state.userIdText(); }
    [[nodiscard]] bool busy() const { return _busy; }
    [[nodiscard]] QString error() const { return _error; }
    [[nodiscard]] qint64 retryAt() const { return _retryAt; }
    /// The clock the waits run on.
    [[nodiscard]] const Clock &clock() const;

    /// Follows a new session state: none signs the lock out; a user closes it while checking.
    QCoro::Task<void> syncUser(std::optional<QString> userId);
    /// True when the PIN is right (the lock then opens); false otherwise, also on a failure
    /// and while a wait earned by wrong tries runs (the PIN is then not checked).
    QCoro::Task<bool> unlock(QString pin);
    /// Sets the user's PIN and opens the lock; throws PinFormatError or the store's failure.
    QCoro::Task<void> setPin(QString userId, QString pin);
    /// Removes the user's PIN; the store's failure passes to the caller.
    QCoro::Task<void> disable(QString userId);

    /// Closes the lock when the application leaves the foreground, for a user with a PIN.
    Q_INVOKABLE void lockWhenBackgrounded();
    /// For screens: runs unlock with `busy` set, then reports through unlockFinished.
    Q_INVOKABLE void requestUnlock(const QString &pin);
    /// For screens: runs setPin, then reports through setPinFinished (error text when it failed).
    Q_INVOKABLE void requestSetPin(const QString &userId, const QString &pin);
    /// For screens: runs disable, then reports through disableFinished.
    Q_INVOKABLE void requestDisable(const QString &userId);

Q_SIGNALS:
    void stateChanged();
    void busyChanged();
    void errorChanged();
    void retryAtChanged();
    void unlockFinished(bool correct);
    void setPinFinished(bool succeeded, const QString &error);
    void disableFinished(bool succeeded);

private:
    void setState(AppLockState state);
    void setBusy(bool busy);
    void setError(const QString &error);
    void setRetryAt(qint64 retryAt);
    QCoro::Task<void> runUnlock(QString pin);
    QCoro::Task<void> runSetPin(QString userId, QString pin);
    QCoro::Task<void> runDisable(QString userId);

    std::shared_ptr<AppLockService> _service;
    AppLockState _state;
    bool _busy = false;
    QString _error;
    qint64 _retryAt = 0;
    /// The user whose PIN check failed; their lock stays closed until a check succeeds.
    std::optional<QString> _checkFailedFor;
};

} // namespace tovira
