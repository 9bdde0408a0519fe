/*
 * Closes the PIN lock when the application life cycle reports Paused or Detached, through one
 * connection that follows whichever life cycle object is set.
 */
#include "features/security/screens/lock_gate_observer.h"

namespace tovira {

LockGateObserver::LockGateObserver(QObject *parent)
    : QObject(parent)
{
}

void LockGateObserver::setLock(AppLockNotifier *lock)
{
    if (lock == _lock)
        return;
    _lock = lock;
    Q_EMIT lockChanged();
}

void LockGateObserver::setLifecycle(AppLifecycle *lifecycle)
{
    if (lifecycle == _lifecycle)
        return;
    // Dropped first, so that a replaced life cycle object can no longer close the lock; before any
    // was set this does nothing.
    disconnect(_connection);
    _lifecycle = lifecycle;
    if (_lifecycle)
        _connection = connect(
            _lifecycle, &AppLifecycle::stateChanged, this, &LockGateObserver::lifecycleStateChanged);
    Q_EMIT lifecycleChanged();
}

void LockGateObserver::lifecycleStateChanged(AppLifecycle::State state)
{
    if (_lock && (state == AppLifecycle::State::Paused || state == AppLifecycle::State::Detached))
        _lock->lockWhenBackgrounded();
}

} // namespace tovira
