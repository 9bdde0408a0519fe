#pragma once

#include "features/security/providers/app_lock_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The PIN screen's state: the typed PIN, the busy flag and the error text, and the unlock
/// that hands the PIN to the lock state holder.
class PinScreenForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The lock state holder (an AppLockNotifier).
    Q_PROPERTY(tovira::AppLockNotifier *lock READ lock WRITE setLock NOTIFY lockChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit PinScreenForm(QObject *parent = nullptr);

    [[nodiscard]] AppLockNotifier *lock() const { return _lock; }
    void setLock(AppLockNotifier *lock);
    [[nodiscard]] const QString &pin() const { return _pin; }
    void setPin(const QString &pin);
    [[nodiscard]] bool busy() const { return _busy; }
    [[nodiscard]] const QString &errorText() const { return _errorText; }

    /// The line under the title: a welcome with the signed-in user's name, or a bare prompt.
    Q_INVOKABLE static QString prompt(bool signedIn, const QString &fullName);

    /// Checks the PIN's length, then asks the lock to open; a wrong PIN empties the field.
    Q_INVOKABLE void unlock();
    /// The same, awaitable (tests).
    QCoro::Task<void> runUnlock();

Q_SIGNALS:
    void lockChanged();
    void pinChanged();
    void busyChanged();
    void errorTextChanged();

private:
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    QPointer<AppLockNotifier> _lock;
    QString _pin;
    bool _busy = false;
    QString _errorText;
};

} // namespace tovira
