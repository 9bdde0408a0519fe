#include "core/utils/backend_clock.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>
#include <mutex>

Q_LOGGING_CATEGORY(lcBackendClock, "tovira.clock", QtInfoMsg)

namespace tovira {

namespace {

struct State
{
    std::mutex mutex;
    std::optional<qint64> offsetUs;
    /// What the answers so far allow the offset to be, lowest and highest.
    std::optional<std::pair<qint64, qint64>> bounds;
    bool learned = false;
    bool changed = false;
    bool untrustedTold = false;
};

State &state()
{
    static State s;
    return s;
}

constexpr qint64 trustedLimitUs = BackendClock::trustedOffsetLimitSeconds * 1'000'000;

bool trusted(qint64 offsetUs)
{
    return std::llabs(offsetUs) <= trustedLimitUs;
}

} // namespace

DateTime BackendClock::now(const Clock &clock)
{
    const DateTime device = clock.now();
    const std::optional<qint64> offset = offsetMicroseconds();
    if (!offset || !trusted(*offset))
        return device;
    return device.addMicroseconds(*offset);
}

DateTime BackendClock::backendNow(const Clock &clock)
{
    const DateTime device = clock.now();
    const std::optional<qint64> offset = offsetMicroseconds();
    return offset ? device.addMicroseconds(*offset) : device;
}

std::optional<qint64> BackendClock::offsetMicroseconds()
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    return s.offsetUs;
}

bool BackendClock::offsetTrusted()
{
    const std::optional<qint64> offset = offsetMicroseconds();
    return !offset || trusted(*offset);
}

void BackendClock::learn(DateTime backendTime, DateTime sentAt, DateTime answeredAt, qint64 resolutionUs)
{
    if (answeredAt < sentAt)
        return;
    // The backend read its clock at some moment of the exchange: the offset lies between these.
    const qint64 low = backendTime.microsecondsSinceEpoch() - answeredAt.microsecondsSinceEpoch();
    const qint64 high = backendTime.microsecondsSinceEpoch() + resolutionUs - sentAt.microsecondsSinceEpoch();
    State &s = state();
    const std::lock_guard lock(s.mutex);
    s.learned = true;
    // Every answer bounds the offset; together they narrow it to about one round trip. An
    // answer that no longer fits the bounds means a clock was set: it starts them anew.
    if (s.bounds && std::max(s.bounds->first, low) <= std::min(s.bounds->second, high))
        s.bounds = std::pair(std::max(s.bounds->first, low), std::min(s.bounds->second, high));
    else
        s.bounds = std::pair(low, high);
    const qint64 offset = s.bounds->first + (s.bounds->second - s.bounds->first) / 2;
    if (!s.offsetUs || std::llabs(offset - *s.offsetUs) > 1'000'000)
        qCDebug(lcBackendClock) << "the backend's clock is" << offset / 1000 << "ms ahead of this device's";
    if (s.offsetUs == offset)
        return;
    s.offsetUs = offset;
    s.changed = true;
    if (!trusted(offset) && !s.untrustedTold) {
        s.untrustedTold = true;
        qCDebug(lcBackendClock) << "this device's clock is more than a day off the backend's; edits keep the"
                                   " device's time";
    }
}

void BackendClock::restore(qint64 offsetUs, qint64 marginUs)
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    if (s.learned)
        return;
    s.offsetUs = offsetUs;
    // As narrow as the answers it was learned from had made it, until an answer rules it out.
    s.bounds = std::pair(offsetUs - marginUs, offsetUs + marginUs);
}

qint64 BackendClock::marginMicroseconds()
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    return s.bounds ? (s.bounds->second - s.bounds->first + 1) / 2 : 0;
}

bool BackendClock::changedSinceKept()
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    return s.changed;
}

void BackendClock::markKept()
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    s.changed = false;
}

void BackendClock::reset()
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    s.offsetUs.reset();
    s.bounds.reset();
    s.learned = false;
    s.changed = false;
    s.untrustedTold = false;
}

} // namespace tovira
