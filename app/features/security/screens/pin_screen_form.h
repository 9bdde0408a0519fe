#pragma once

#include "features/security/providers/app_lock_notifier.h"
#include "features/shared/screens/holder_state_form.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The PIN screen's state: the typed PIN, the busy flag and the field's error (while a wait runs,
/// the countdown to the next try), and the unlock that hands the PIN to the lock state holder.
class PinScreenForm : public tovira::HolderStateForm
{
    Q_OBJECT
    QML_ELEMENT
    /// The lock state holder (an AppLockNotifier).
    Q_PROPERTY(tovira::AppLockNotifier *lock READ lock WRITE setLock NOTIFY lockChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    /// Whole seconds until the next try is taken (rounded up); 0 when it may be made now.
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY waitChanged)

public:
    explicit PinScreenForm(QObject *parent = nullptr);

    [[nodiscard]] AppLockNotifier *lock() const { return _lock; }
    void setLock(AppLockNotifier *lock);
    [[nodiscard]] const QString &pin() const { return _pin; }
    void setPin(const QString &pin);
    [[nodiscard]] int waitSeconds() const { return _waitSeconds; }

    /// "Too many incorrect attempts. Try again in m:ss."
    [[nodiscard]] static QString waitText(int seconds);

    /// The line under the title: a welcome with the signed-in user's name, or a bare prompt.
    Q_INVOKABLE static QString prompt(bool signedIn, const QString &fullName);

    /// Checks the PIN's length, then asks the lock to open; a wrong PIN empties the field.
    /// Nothing while a wait runs.
    Q_INVOKABLE void unlock();
    /// The same, awaitable (tests).
    QCoro::Task<void> runUnlock();

Q_SIGNALS:
    void lockChanged();
    void pinChanged();
    void waitChanged();

private:
    /// The lock comes from QML, not from the container.
    void bindContainer(ProviderContainer * /*container*/) override { }
    /// Follows the lock's end of the wait: the countdown while it runs, cleared when it ends.
    void showWait();

    QPointer<AppLockNotifier> _lock;
    QString _pin;
    int _waitSeconds = 0;
    QTimer _waitTick;
    QMetaObject::Connection _retryConnection;
};

} // namespace tovira
