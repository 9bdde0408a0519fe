#include "features/auth/screens/auth_form.h"

namespace tovira {

void AuthForm::setAuth(AuthNotifier *auth)
{
    if (auth == _auth)
        return;
    const bool arriving = !_auth;
    for (const auto &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    _auth = auth;
    if (auth) {
        _connections.append(connect(auth, &AuthNotifier::stateChanged, this, &AuthForm::holderStateChanged));
        // Sign-out replaces the holder: the form shows the empty state until it gets the new one.
        _connections.append(connect(auth, &QObject::destroyed, this, &AuthForm::holderStateChanged));
    }
    holderStateChanged();
    holderReplaced(auth, arriving);
    Q_EMIT authChanged();
}

void AuthForm::togglePasswordHidden()
{
    _passwordHidden = !_passwordHidden;
    Q_EMIT passwordHiddenChanged();
}

} // namespace tovira
