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
    return QTimeZone::systemTimeZone();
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
