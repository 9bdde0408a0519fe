#include "core/utils/clock.h"

#include <chrono>

namespace tovira {

namespace {
std::function<DateTime()> &overrideSource()
{
    static std::function<DateTime()> source;
    return source;
}
} // namespace

DateTime Clock::now()
{
    if (const auto &source = overrideSource())
        return source().toLocal();
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::fromMicrosecondsSinceEpoch(
        std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
}

void Clock::setForTesting(std::function<DateTime()> source)
{
    overrideSource() = std::move(source);
}

void Clock::reset()
{
    overrideSource() = {};
}

} // namespace tovira
