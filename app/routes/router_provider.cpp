/*
 * Creates the router for the current session and decides which session changes replace it. A
 * change of identity makes a new one, while other changes of the auth state only hand the existing
 * router the newer profile.
 */
#include "routes/router_provider.h"

#include "features/auth/providers/auth_providers.h"

#include <QPointer>

namespace tovira {

const Provider<std::shared_ptr<AppRouter>> routerProvider { "router", [](Ref &ref) {
                                                               // Only the identity is watched. The profile below is
                                                               // merely read, since watching the whole auth state
                                                               // would drop the page stack on a change such as a
                                                               // saved name.
                                                               ref.watch(sessionIdentityProvider);
                                                               auto router = makeStateHolder<AppRouter>(
                                                                   ref.read(authProvider)->state().profile);
                                                               // Other changes of the session state reach the
                                                               // router without replacing it: the pages open
                                                               // stay, with what was typed into them.
                                                               QPointer<AppRouter> guarded(router.get());
                                                               // The listener holds a QPointer, which turns null
                                                               // once the router is destroyed, so a late
                                                               // notification is ignored. Capturing the shared_ptr
                                                               // instead would let the listener keep the router
                                                               // alive.
                                                               ref.listenState(
                                                                   authProvider,
                                                                   [guarded](const AuthState &state) {
                                                                       if (guarded)
                                                                           guarded->setProfile(state.profile);
                                                                   },
                                                                   false);
                                                               return router;
                                                           } };

} // namespace tovira
