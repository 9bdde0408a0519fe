#pragma once

#include "features/auth/screens/auth_state_view.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The sign-in page's form: the typed texts, the two flags, the field errors shown after a
/// submit, and the submit that hands the texts to the session state holder.
///
/// The page makes a new one each time it is built, so every visit starts empty with
/// "Remember me" ticked.
class LoginForm : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::AuthNotifier *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY authStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY authStateChanged)
    /// The local data is locked: the page offers to move it aside.
    Q_PROPERTY(bool dataLocked READ dataLocked NOTIFY authStateChanged)
    /// Where the locked data was moved; empty until then.
    Q_PROPERTY(QString movedAsideTo READ movedAsideTo NOTIFY movedAsideChanged)
    Q_PROPERTY(QString moveAsideError READ moveAsideError NOTIFY movedAsideChanged)

public:
    explicit LoginForm(QObject *parent = nullptr);

    [[nodiscard]] AuthNotifier *auth() const { return _authView.auth(); }
    void setAuth(AuthNotifier *auth);
    [[nodiscard]] QString email() const { return _email; }
    void setEmail(const QString &email);
    [[nodiscard]] QString password() const { return _password; }
    void setPassword(const QString &password);
    [[nodiscard]] bool rememberMe() const { return _rememberMe; }
    void setRememberMe(bool rememberMe);
    [[nodiscard]] bool passwordHidden() const { return _passwordHidden; }
    [[nodiscard]] QString emailError() const { return _emailError; }
    [[nodiscard]] QString passwordError() const { return _passwordError; }
    [[nodiscard]] bool busy() const { return _authView.busy(); }
    [[nodiscard]] QString errorText() const { return _authView.errorText(); }
    [[nodiscard]] bool dataLocked() const { return _authView.auth() && _authView.auth()->dataLocked(); }
    [[nodiscard]] QString movedAsideTo() const { return _movedAsideTo; }
    [[nodiscard]] QString moveAsideError() const { return _moveAsideError; }

    /// Checks both fields; when they pass, starts the sign-in with the texts as typed.
    /// Returns whether the sign-in was started.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void togglePasswordHidden();
    /// Shows how a forgotten password is reset; makes no request.
    Q_INVOKABLE void forgotPassword();
    /// After the user confirmed: moves the locked data aside (kept, never deleted).
    Q_INVOKABLE void moveLockedDataAside();

Q_SIGNALS:
    void authChanged();
    void emailChanged();
    void passwordChanged();
    void rememberMeChanged();
    void passwordHiddenChanged();
    void errorsChanged();
    void authStateChanged();
    void movedAsideChanged();

private:
    /// The container serves only the snack bar the forgotten-password hint goes to.
    void bindContainer(ProviderContainer * /*container*/) override { }

    AuthStateView _authView;
    QString _email;
    QString _password;
    bool _rememberMe = true;
    bool _passwordHidden = true;
    QString _emailError;
    QString _passwordError;
    QString _movedAsideTo;
    QString _moveAsideError;
    QList<QMetaObject::Connection> _moveConnections;
};

} // namespace tovira
