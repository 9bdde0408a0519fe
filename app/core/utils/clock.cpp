/*
 * Supplies the shared clock that reads the system time in microseconds.
 */
#include "core/utils/clock.h"

#include <chrono>

namespace tovira {

namespace {
class SystemClock final : public Clock
{
public:
    DateTime now() const override
    {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        return DateTime::fromMicrosecondsSinceEpoch(
            std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
    }
};
} // namespace

const Clock &Clock::system()
{
    // Built once on the first call, even when several threads make it together.
    static const SystemClock clock;
    return clock;
}

} // namespace tovira
