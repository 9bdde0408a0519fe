/*
 * Keeps the PIN lock of one user at a time and moves it according to what the service answers.
 * syncUser, unlock and disable compare their user with _state.userId after waiting, so a late
 * answer for an earlier user does not change the lock of the current one. A failed PIN check is
 * remembered in _checkFailedFor, which makes the next unlock repeat the check. The request methods
 * start these tasks for screens and report the outcome by signal.
 */
#include "features/security/providers/app_lock_notifier.h"

#include "core/utils/notifying_setter.h"
#include "platform/providers/provider.h"
#include "services/security/app_lock_service.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAppLock, "tovira.session.applock")

namespace tovira {

AppLockNotifier::AppLockNotifier(std::shared_ptr<AppLockService> service, QObject *parent)
    : QObject(parent)
    , _service(std::move(service))
{
}

AppLockNotifier::~AppLockNotifier() = default;

void AppLockNotifier::setState(AppLockState state)
{
    // An equal state emits nothing, so bindings are not evaluated again for no change.
    if (state == _state)
        return;
    _state = std::move(state);
    Q_EMIT stateChanged();
}

const Clock &AppLockNotifier::clock() const
{
    return _service->clock();
}

void AppLockNotifier::setBusy(bool busy)
{
    setNotifying(this, _busy, busy, &AppLockNotifier::busyChanged);
}

void AppLockNotifier::setRetryAt(qint64 retryAt)
{
    setNotifying(this, _retryAt, retryAt, &AppLockNotifier::retryAtChanged);
}

void AppLockNotifier::setError(const QString &error)
{
    setNotifying(this, _error, error, &AppLockNotifier::errorChanged);
}

QCoro::Task<void> AppLockNotifier::syncUser(std::optional<QString> userId)
{
    QPointer<AppLockNotifier> self(this);
    // Signing out needs no wait: the remembered failure, error, wait and state are all cleared
    // before the call returns.
    if (!userId) {
        _checkFailedFor.reset();
        setError({});
        setRetryAt(0);
        setState({});
        co_return;
    }
    setRetryAt(0);
    // The values are user, enabled and locked. The lock closes before the first wait, so it is not
    // open while it is unknown whether a PIN exists; enabled stays false, which makes unlock
    // refuse tries until the check is done.
    setState({ userId, false, true });
    try {
        const bool hasPin = co_await _service->hasPin(*userId);
        if (!self || _state.userId != userId)
            co_return; // a newer session state has taken over
        // A wait earned before (in an earlier run too) shows at once.
        PinAttempts attempts;
        if (hasPin)
            attempts = co_await _service->attempts(*userId);
        if (!self || _state.userId != userId)
            co_return;
        setRetryAt(attempts.retryAtMs);
        if (_checkFailedFor == userId)
            _checkFailedFor.reset();
        setError({});
        // hasPin sets both flags: with a PIN the lock is enabled and stays closed, without one it
        // is disabled and opens.
        setState({ userId, hasPin, hasPin });
    } catch (const std::exception &error) {
        if (!self || _state.userId != userId)
            co_return;
        // Fail closed: the user may have a PIN we could not read.
        qCWarning(lcAppLock) << "PIN check failed";
        // The state is still locked but not enabled, just as during a running check; this mark
        // lets unlock tell the two apart and try the check again.
        _checkFailedFor = userId;
        setError(failureText(std::current_exception()));
    }
}

QCoro::Task<bool> AppLockNotifier::unlock(QString pin)
{
    QPointer<AppLockNotifier> self(this);
    // Kept for comparison after each wait, since the signed-in user can change in the meantime.
    const std::optional<QString> user = _state.userId;
    if (!user)
        co_return false;
    try {
        if (_checkFailedFor == user) {
            // The check that decides whether there is a PIN at all failed earlier: redo it.
            const bool hasPin = co_await _service->hasPin(*user);
            if (!self || _state.userId != user)
                co_return false;
            _checkFailedFor.reset();
            setError({});
            setState({ user, hasPin, hasPin });
            // With no PIN stored the lock is already open and the typed text does not matter. With
            // one, the same call goes on to test it, so the user need not enter it twice.
            if (!hasPin)
                co_return true;
        }
        if (!_state.enabled)
            co_return false;
        const PinTry tried = co_await _service->tryPin(*user, pin);
        const bool correct = tried.result == PinTry::Result::correct;
        // The result is a local value, so the caller still gets it when this object is gone.
        if (!self)
            co_return correct;
        setError({});
        // The answer belongs to the user who typed the PIN; the new user's wait and lock are left
        // alone.
        if (_state.userId != user)
            co_return correct;
        // Taken over for right and wrong tries alike. A wrong PIN changes only this wait, not the
        // lock state.
        setRetryAt(tried.attempts.retryAtMs);
        if (correct)
            setState({ user, true, false });
        co_return correct;
    } catch (const std::exception &) {
        if (self)
            setError(failureText(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<void> AppLockNotifier::setPin(QString userId, QString pin)
{
    QPointer<AppLockNotifier> self(this);
    // Nothing has been changed yet, so if the store throws, the lock stays as it was and the
    // exception goes to the caller.
    co_await _service->setPin(userId, pin);
    if (!self)
        co_return;
    if (_checkFailedFor == userId)
        _checkFailedFor.reset();
    setError({});
    if (_state.userId == userId)
        setRetryAt(0);
    setState({ userId, true, false });
}

QCoro::Task<void> AppLockNotifier::disable(QString userId)
{
    QPointer<AppLockNotifier> self(this);
    // Removal comes first: if it fails, the lock stays enabled, matching the PIN that is still
    // stored.
    co_await _service->removePin(userId);
    if (self && _state.userId == userId)
        setState({ userId, false, false });
}

void AppLockNotifier::lockWhenBackgrounded()
{
    // A user without a PIN is skipped, as no PIN could open the lock again. After a failed check
    // enabled is false too, but the lock is already closed.
    if (_state.enabled && _state.userId)
        setState({ _state.userId, true, true });
}

void AppLockNotifier::requestUnlock(const QString &pin)
{
    runUnlock(pin);
}

void AppLockNotifier::requestSetPin(const QString &userId, const QString &pin)
{
    runSetPin(userId, pin);
}

void AppLockNotifier::requestDisable(const QString &userId)
{
    runDisable(userId);
}

QCoro::Task<void> AppLockNotifier::runUnlock(QString pin)
{
    QPointer<AppLockNotifier> self(this);
    setBusy(true);
    // unlock turns a std::exception into false, so this wrapper needs no try, unlike runSetPin and
    // runDisable.
    const bool correct = co_await unlock(pin);
    if (!self)
        co_return;
    // Cleared before the signal, so a handler of unlockFinished already sees busy as false.
    setBusy(false);
    Q_EMIT unlockFinished(correct);
}

QCoro::Task<void> AppLockNotifier::runSetPin(QString userId, QString pin)
{
    QPointer<AppLockNotifier> self(this);
    QString failure;
    try {
        co_await setPin(userId, pin);
    } catch (const std::exception &) {
        // Kept as text so that the signal can be sent after the handler; an empty text stands for
        // success.
        failure = failureText(std::current_exception());
    }
    if (self)
        Q_EMIT setPinFinished(failure.isEmpty(), failure);
}

QCoro::Task<void> AppLockNotifier::runDisable(QString userId)
{
    QPointer<AppLockNotifier> self(this);
    bool succeeded = true;
    try {
        co_await disable(userId);
    } catch (const std::exception &) {
        // disableFinished carries only a flag, so the failure is noted in the log as well.
        qCWarning(lcAppLock) << "removing the PIN failed";
        succeeded = false;
    }
    if (self)
        Q_EMIT disableFinished(succeeded);
}

} // namespace tovira
