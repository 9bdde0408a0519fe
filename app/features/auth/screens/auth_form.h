#pragma once

#include "features/auth/providers/auth_notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace tovira {

/// What the sign-in and sign-up forms read of the session state holder (its busy flag and
/// error text). It follows the holder's change signal, so a form always shows the holder's
/// current state.
class AuthStateView : public QObject
{
    Q_OBJECT

public:
    explicit AuthStateView(QObject *parent = nullptr);

    void setAuth(AuthNotifier *auth);
    [[nodiscard]] AuthNotifier *auth() const { return _auth; }

    [[nodiscard]] bool busy() const { return _auth && _auth->busy(); }
    [[nodiscard]] QString errorText() const { return _auth ? _auth->error() : QString(); }

Q_SIGNALS:
    void changed();

private:
    QPointer<AuthNotifier> _auth;
    QList<QMetaObject::Connection> _connections;
};

} // namespace tovira
