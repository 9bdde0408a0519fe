#pragma once

#include "platform/providers/provider_container.h"
#include "routes/app_router.h"

#include <memory>

namespace tovira {

/// The application's router, made anew at every change of the session state: it starts at
/// its initial location and the redirect puts the user on the page the new state allows.
extern const Provider<std::shared_ptr<AppRouter>> routerProvider;

} // namespace tovira
