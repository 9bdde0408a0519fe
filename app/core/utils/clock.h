#pragma once

#include "core/utils/date_time.h"

namespace tovira {

/// A source of "now". The program reads the device clock (system()); the objects that read the
/// time are handed a Clock, so that a test can hand them one of its own.
class Clock
{
public:
    virtual ~Clock() = default;

    /// The current instant as a local date-time, to the microsecond.
    [[nodiscard]] virtual DateTime now() const = 0;

    /// The device's clock.
    [[nodiscard]] static const Clock &system();
};

} // namespace tovira
