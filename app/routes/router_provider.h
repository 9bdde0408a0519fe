#pragma once

#include "platform/providers/provider_container.h"
#include "routes/app_router.h"

#include <memory>

namespace tovira {

/// The application's router, made anew only when who is signed in or their role changes
/// (sign-in, restore, sign-out, a new role): it starts at its initial location and the
/// redirect puts the user on the page the new session allows. Any other change of the
/// session state keeps the router and its page stack.
extern const Provider<std::shared_ptr<AppRouter>> routerProvider;

} // namespace tovira
