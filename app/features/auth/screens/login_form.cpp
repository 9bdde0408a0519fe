#include "features/auth/screens/login_form.h"

#include "core/theme/snack_bar_queue.h"
#include "core/utils/notifying_setter.h"
#include "core/utils/validators.h"
#include "platform/providers/shell_service_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

LoginForm::LoginForm(QObject *parent)
    : ContainerBound(parent)
{
    connect(&_authView, &AuthStateView::changed, this, &LoginForm::authStateChanged);
}

void LoginForm::setAuth(AuthNotifier *auth)
{
    if (auth == _authView.auth())
        return;
    _authView.setAuth(auth);
    for (const auto &connection : std::as_const(_moveConnections))
        disconnect(connection);
    _moveConnections.clear();
    if (auth) {
        _moveConnections.append(
            connect(auth, &AuthNotifier::lockedDataMoved, this, [this](const QString &folder) {
                _movedAsideTo = folder;
                _moveAsideError.clear();
                Q_EMIT movedAsideChanged();
            }));
        _moveConnections.append(
            connect(auth, &AuthNotifier::moveLockedDataAsideFailed, this, [this](const QString &message) {
                _moveAsideError = message;
                Q_EMIT movedAsideChanged();
            }));
    }
    Q_EMIT authChanged();
}

void LoginForm::setEmail(const QString &email)
{
    setNotifying(this, _email, email, &LoginForm::emailChanged);
}

void LoginForm::setPassword(const QString &password)
{
    setNotifying(this, _password, password, &LoginForm::passwordChanged);
}

void LoginForm::setRememberMe(bool rememberMe)
{
    setNotifying(this, _rememberMe, rememberMe, &LoginForm::rememberMeChanged);
}

void LoginForm::togglePasswordHidden()
{
    _passwordHidden = !_passwordHidden;
    Q_EMIT passwordHiddenChanged();
}

bool LoginForm::submit()
{
    _emailError = Validators::email(_email).value_or(QString());
    _passwordError = Validators::password(_password).value_or(QString());
    Q_EMIT errorsChanged();
    AuthNotifier *auth = _authView.auth();
    if (!_emailError.isEmpty() || !_passwordError.isEmpty() || busy() || !auth)
        return false;
    auth->signIn(_email, _password, _rememberMe);
    return true;
}

void LoginForm::moveLockedDataAside()
{
    if (AuthNotifier *auth = _authView.auth(); auth && auth->dataLocked())
        auth->requestMoveLockedDataAside();
}

void LoginForm::forgotPassword()
{
    service(snackBarProvider)
        .show(u"To reset your password, contact your clinic admin or Vornel Soft."_s, 4000);
}

} // namespace tovira
