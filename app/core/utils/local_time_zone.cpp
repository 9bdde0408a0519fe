#include "core/utils/local_time_zone.h"

#include <optional>

namespace tovira {

namespace {
std::optional<QTimeZone> &overrideZone()
{
    static std::optional<QTimeZone> zone;
    return zone;
}
} // namespace

QTimeZone LocalTimeZone::current()
{
    if (const auto &zone = overrideZone())
        return *zone;
    // Looking the system zone up costs microseconds per call, and every local wall-clock
    // field needs it; the zone is taken once per run.
    static const QTimeZone system = QTimeZone::systemTimeZone();
    return system;
}

void LocalTimeZone::setForTesting(const QTimeZone &zone)
{
    overrideZone() = zone;
}

void LocalTimeZone::reset()
{
    overrideZone().reset();
}

} // namespace tovira
