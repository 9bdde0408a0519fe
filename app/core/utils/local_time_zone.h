#pragma once

#include <QTimeZone>

namespace tovira {

/// The time zone that "local time" means throughout the program. Defaults to the system zone
/// (read once per run);
/// tests replace it so that local-time rules run against a known zone (one with DST included).
class LocalTimeZone
{
public:
    [[nodiscard]] static QTimeZone current();
    static void setForTesting(const QTimeZone &zone);
    static void reset();
};

} // namespace tovira
