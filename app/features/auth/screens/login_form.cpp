/*
 * Checks the typed sign-in texts and passes them to the session state holder, whose busy flag and
 * error text come back through the base form. The outcome of moving locked data aside arrives
 * separately, through two holder signals that are reconnected whenever the holder is replaced.
 */
#include "features/auth/screens/login_form.h"

#include "core/theme/snack_bar_queue.h"
#include "core/utils/notifying_setter.h"
#include "core/utils/validators.h"
#include "platform/providers/shell_service_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

LoginForm::LoginForm(QObject *parent)
    : AuthForm(parent)
{
}

void LoginForm::holderReplaced(AuthNotifier *auth, bool /*arriving*/)
{
    // These connections are kept apart from the base form's list, which setAuth has already
    // emptied and refilled when this runs.
    for (const auto &connection : std::as_const(_moveConnections))
        disconnect(connection);
    _moveConnections.clear();
    if (auth) {
        _moveConnections.append(
            connect(auth, &AuthNotifier::lockedDataMoved, this, [this](const QString &folder) {
                // A success also clears an earlier failure text, while a failure leaves the last
                // folder in place.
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

bool LoginForm::submit()
{
    _emailError = Validators::email(_email).value_or(QString());
    _passwordError = Validators::password(_password).value_or(QString());
    Q_EMIT errorsChanged();
    AuthNotifier *holder = auth();
    // The field errors are already announced here, so they are refreshed even when a running
    // operation or a missing holder stops the sign-in.
    if (!_emailError.isEmpty() || !_passwordError.isEmpty() || busy() || !holder)
        return false;
    holder->signIn(_email, _password, _rememberMe);
    return true;
}

void LoginForm::moveLockedDataAside()
{
    // Does nothing unless the holder reports locked data at this moment, whatever the page still
    // shows.
    if (AuthNotifier *holder = auth(); holder && holder->dataLocked())
        holder->requestMoveLockedDataAside();
}

void LoginForm::forgotPassword()
{
    service(snackBarProvider)
        .show(u"To reset your password, contact your clinic admin or Vornel Soft."_s, 4000);
}

} // namespace tovira
