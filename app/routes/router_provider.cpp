#include "routes/router_provider.h"

#include "features/auth/providers/auth_providers.h"

namespace tovira {

const Provider<std::shared_ptr<AppRouter>> routerProvider { "router",
    [](Ref &ref) {
        const AuthState state = ref.watchState(authProvider);
        return makeStateHolder<AppRouter>(state.profile);
    } };

} // namespace tovira
