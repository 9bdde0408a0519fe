#include "features/security/screens/pin_screen_form.h"

#include "core/utils/clock.h"
#include "core/utils/notifying_setter.h"
#include "platform/providers/provider.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcPinScreen, "tovira.shell.pin")

namespace tovira {

PinScreenForm::PinScreenForm(QObject *parent)
    : HolderStateForm(parent)
{
    // Often enough that the countdown never shows a second twice or skips one.
    _waitTick.setInterval(200);
    connect(&_waitTick, &QTimer::timeout, this, &PinScreenForm::showWait);
}

void PinScreenForm::setLock(AppLockNotifier *lock)
{
    if (lock == _lock)
        return;
    disconnect(_retryConnection);
    _lock = lock;
    if (_lock)
        _retryConnection = connect(_lock, &AppLockNotifier::retryAtChanged, this, &PinScreenForm::showWait);
    showWait();
    Q_EMIT lockChanged();
}

QString PinScreenForm::waitText(int seconds)
{
    return u"Too many incorrect attempts. Try again in %1:%2."_s.arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

void PinScreenForm::showWait()
{
    const qint64 left = _lock ? _lock->retryAt() - _lock->clock().now().millisecondsSinceEpoch() : 0;
    const int seconds = left > 0 ? int((left + 999) / 1000) : 0;
    const bool wasWaiting = _waitSeconds > 0;
    if (seconds != _waitSeconds) {
        _waitSeconds = seconds;
        Q_EMIT waitChanged();
    }
    if (seconds > 0) {
        setErrorText(waitText(seconds));
        if (!_waitTick.isActive())
            _waitTick.start();
        return;
    }
    _waitTick.stop();
    if (wasWaiting)
        setErrorText({});
}

void PinScreenForm::setPin(const QString &pin)
{
    setNotifying(this, _pin, pin, &PinScreenForm::pinChanged);
}

QString PinScreenForm::prompt(bool signedIn, const QString &fullName)
{
    return signedIn ? u"Welcome back, "_s + fullName + u". Enter your PIN."_s
                    : u"Enter your PIN to continue."_s;
}

void PinScreenForm::unlock()
{
    if (busy() || _waitSeconds > 0)
        return;
    runUnlock();
}

QCoro::Task<void> PinScreenForm::runUnlock()
{
    if (_waitSeconds > 0)
        co_return;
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
    setPin({});
    setErrorText(failure.isEmpty() ? u"Incorrect PIN. Please try again."_s : failure);
    // A wrong try that earned a wait shows the countdown in place of the plain message.
    showWait();
}

} // namespace tovira
