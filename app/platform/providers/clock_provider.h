#pragma once

#include "core/utils/clock.h"
#include "platform/providers/provider.h"
#include "platform/providers/provider_container.h"

namespace tovira {

/// The clock of the run: the device's; tests override it with a clock of their own.
inline const Provider<const Clock *> clockProvider { "clock", [](Ref &) { return &Clock::system(); } };

/// The clock of a container; the device's without one (an object not yet handed its container).
[[nodiscard]] inline const Clock &clockIn(ProviderContainer *container)
{
    return container ? *container->read(clockProvider) : Clock::system();
}

} // namespace tovira
