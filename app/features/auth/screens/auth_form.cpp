#include "features/auth/screens/auth_state_view.h"

namespace tovira {

AuthStateView::AuthStateView(QObject *parent)
    : QObject(parent)
{
}

void AuthStateView::setAuth(AuthNotifier *auth)
{
    if (_auth == auth)
        return;
    for (const auto &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    _auth = auth;
    if (auth) {
        _connections.append(connect(auth, &AuthNotifier::stateChanged, this, &AuthStateView::changed));
        // Sign-out replaces the holder: the form shows the empty state until it gets the new one.
        _connections.append(connect(auth, &QObject::destroyed, this, &AuthStateView::changed));
    }
    Q_EMIT changed();
}

} // namespace tovira
