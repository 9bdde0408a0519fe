#pragma once

#include "core/utils/date_time.h"

#include <functional>

namespace tovira {

/// The program's one source of "now"; tests fix it with setForTesting.
class Clock
{
public:
    /// The current instant as a local date-time, to the microsecond.
    [[nodiscard]] static DateTime now();
    static void setForTesting(std::function<DateTime()> source);
    static void reset();
};

} // namespace tovira
