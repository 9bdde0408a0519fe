#include "features/security/screens/pin_screen_form.h"

#include "platform/providers/provider.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcPinScreen, "tovira.shell.pin")

namespace tovira {

PinScreenForm::PinScreenForm(QObject *parent)
    : QObject(parent)
{
}

void PinScreenForm::setLock(AppLockNotifier *lock)
{
    if (lock == _lock)
        return;
    _lock = lock;
    Q_EMIT lockChanged();
}

void PinScreenForm::setPin(const QString &pin)
{
    if (pin == _pin)
        return;
    _pin = pin;
    Q_EMIT pinChanged();
}

void PinScreenForm::setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    Q_EMIT busyChanged();
}

void PinScreenForm::setErrorText(const QString &text)
{
    if (text == _errorText)
        return;
    _errorText = text;
    Q_EMIT errorTextChanged();
}

QString PinScreenForm::prompt(bool signedIn, const QString &fullName)
{
    return signedIn ? u"Welcome back, "_s + fullName + u". Enter your PIN."_s
                    : u"Enter your PIN to continue."_s;
}

void PinScreenForm::unlock()
{
    if (_busy)
        return;
    runUnlock();
}

QCoro::Task<void> PinScreenForm::runUnlock()
{
    if (_pin.size() != 6) {
        setErrorText(u"Enter your 6-digit PIN."_s);
        co_return;
    }
    QPointer<PinScreenForm> self(this);
    QPointer<AppLockNotifier> lock = _lock;
    setBusy(true);
    setErrorText({});
    bool correct = false;
    QString failure;
    try {
        if (lock)
            correct = co_await lock->unlock(_pin);
    } catch (const std::exception &) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return; // the lock opened and the screen went away, or the window closed
    if (correct)
        co_return;
    // A store that cannot be read is not a wrong PIN: show why, and let the user try again.
    if (failure.isEmpty() && lock)
        failure = lock->error();
    if (!failure.isEmpty())
        qCWarning(lcPinScreen) << "PIN check failed";
    setBusy(false);
    setErrorText(failure.isEmpty() ? u"Incorrect PIN. Please try again."_s : failure);
    setPin({});
}

} // namespace tovira
