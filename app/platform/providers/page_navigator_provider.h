#pragma once

#include "core/navigation/page_navigator.h"
#include "platform/providers/provider.h"

namespace tovira {

/// The run's navigator, registered by the application's services in the container of the run.
inline const Provider<PageNavigator *> pageNavigatorProvider = registeredService<PageNavigator>("navigator");

} // namespace tovira
