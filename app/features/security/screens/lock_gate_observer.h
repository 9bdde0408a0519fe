#pragma once

#include "core/theme/app_lifecycle.h"
#include "features/security/providers/app_lock_notifier.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The lock gate's watch on the application life cycle: leaving the foreground (paused or
/// detached) asks the lock to close; the other states change nothing.
class LockGateObserver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The lock state holder (an AppLockNotifier).
    Q_PROPERTY(tovira::AppLockNotifier *lock READ lock WRITE setLock NOTIFY lockChanged)
    Q_PROPERTY(tovira::AppLifecycle *lifecycle READ lifecycle WRITE setLifecycle NOTIFY lifecycleChanged)

public:
    explicit LockGateObserver(QObject *parent = nullptr);

    [[nodiscard]] AppLockNotifier *lock() const { return _lock; }
    void setLock(AppLockNotifier *lock);
    [[nodiscard]] AppLifecycle *lifecycle() const { return _lifecycle; }
    void setLifecycle(AppLifecycle *lifecycle);

    void lifecycleStateChanged(AppLifecycle::State state);

Q_SIGNALS:
    void lockChanged();
    void lifecycleChanged();

private:
    QPointer<AppLockNotifier> _lock;
    QPointer<AppLifecycle> _lifecycle;
    QMetaObject::Connection _connection;
};

} // namespace tovira
