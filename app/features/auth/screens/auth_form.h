#pragma once

#include "features/auth/providers/auth_notifier.h"
#include "platform/providers/container_bound.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// What the sign-in and sign-up forms share: the session state holder they hand the texts to,
/// its busy flag and error text, and the password field's hidden flag. It follows the holder's
/// change signal, so a form always shows the holder's current state.
// The base is named with its namespace, so that the QML type registry links the two.
class AuthForm : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(tovira::AuthNotifier *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY authStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY authStateChanged)

public:
    [[nodiscard]] AuthNotifier *auth() const { return _auth; }
    void setAuth(AuthNotifier *auth);
    [[nodiscard]] bool passwordHidden() const { return _passwordHidden; }
    [[nodiscard]] bool busy() const { return _auth && _auth->busy(); }
    /// The holder's error text; empty without a holder.
    [[nodiscard]] virtual QString errorText() const { return _auth ? _auth->error() : QString(); }

    Q_INVOKABLE void togglePasswordHidden();

Q_SIGNALS:
    void authChanged();
    void passwordHiddenChanged();
    void authStateChanged();

protected:
    using ContainerBound::ContainerBound;

    /// The holder's state changed, or the holder did: announced as authStateChanged.
    virtual void holderStateChanged() { Q_EMIT authStateChanged(); }
    /// The holder was replaced (by none when taken away); `arriving` when there was none before.
    virtual void holderReplaced(AuthNotifier * /*auth*/, bool /*arriving*/) { }

private:
    /// The container serves only the snack bar the sign-in page's hints go to.
    void bindContainer(ProviderContainer * /*container*/) override { }

    QPointer<AuthNotifier> _auth;
    QList<QMetaObject::Connection> _connections;
    bool _passwordHidden = true;
};

} // namespace tovira
