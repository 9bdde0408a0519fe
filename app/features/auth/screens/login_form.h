#pragma once

#include "features/auth/screens/auth_form.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The sign-in page's form: the typed texts, the two flags, the field errors shown after a
/// submit, and the submit that hands the texts to the session state holder.
///
/// The page makes a new one each time it is built, so every visit starts empty with
/// "Remember me" ticked.
class LoginForm : public tovira::AuthForm
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    /// The local data is locked: the page offers to move it aside.
    Q_PROPERTY(bool dataLocked READ dataLocked NOTIFY authStateChanged)
    /// Where the locked data was moved; empty until then.
    Q_PROPERTY(QString movedAsideTo READ movedAsideTo NOTIFY movedAsideChanged)
    Q_PROPERTY(QString moveAsideError READ moveAsideError NOTIFY movedAsideChanged)

public:
    explicit LoginForm(QObject *parent = nullptr);

    [[nodiscard]] QString email() const { return _email; }
    void setEmail(const QString &email);
    [[nodiscard]] QString password() const { return _password; }
    void setPassword(const QString &password);
    [[nodiscard]] bool rememberMe() const { return _rememberMe; }
    void setRememberMe(bool rememberMe);
    [[nodiscard]] QString emailError() const { return _emailError; }
    [[nodiscard]] QString passwordError() const { return _passwordError; }
    [[nodiscard]] bool dataLocked() const { return auth() && auth()->dataLocked(); }
    [[nodiscard]] QString movedAsideTo() const { return _movedAsideTo; }
    [[nodiscard]] QString moveAsideError() const { return _moveAsideError; }

    /// Checks both fields; when they pass, starts the sign-in with the texts as typed.
    /// Returns whether the sign-in was started.
    Q_INVOKABLE bool submit();
    /// Shows how a forgotten password is reset; makes no request.
    Q_INVOKABLE void forgotPassword();
    /// After the user confirmed: moves the locked data aside (kept, never deleted).
    Q_INVOKABLE void moveLockedDataAside();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void rememberMeChanged();
    void errorsChanged();
    void movedAsideChanged();

private:
    void holderReplaced(AuthNotifier *auth, bool arriving) override;

    QString _email;
    QString _password;
    bool _rememberMe = true;
    QString _emailError;
    QString _passwordError;
    QString _movedAsideTo;
    QString _moveAsideError;
    QList<QMetaObject::Connection> _moveConnections;
};

} // namespace tovira
