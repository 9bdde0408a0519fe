#include "core/utils/backend_clock.h"

#include "core/utils/clock.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <mutex>

Q_LOGGING_CATEGORY(lcBackendClock, "tovira.clock", QtInfoMsg)

namespace tovira {

namespace {

struct State
{
    std::mutex mutex;
    std::optional<qint64> offsetUs;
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

DateTime BackendClock::now()
{
    const DateTime device = Clock::now();
    const std::optional<qint64> offset = offsetMicroseconds();
    if (!offset || !trusted(*offset))
        return device;
    return device.addMicroseconds(*offset);
}

DateTime BackendClock::backendNow()
{
    const DateTime device = Clock::now();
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
    if (s.offsetUs && *s.offsetUs >= low && *s.offsetUs <= high)
        return;
    const qint64 offset = low + (high - low) / 2;
    if (!s.offsetUs || std::llabs(offset - *s.offsetUs) > 1'000'000)
        qCInfo(lcBackendClock) << "the backend's clock is" << offset / 1000 << "ms ahead of this device's";
    s.offsetUs = offset;
    s.changed = true;
    if (!trusted(offset) && !s.untrustedTold) {
        s.untrustedTold = true;
        qCWarning(lcBackendClock)
            << "this device's clock is more than a day off the backend's; edits keep the"
               " device's time";
    }
}

void BackendClock::restore(qint64 offsetUs)
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    if (s.learned)
        return;
    s.offsetUs = offsetUs;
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
    s.learned = false;
    s.changed = false;
    s.untrustedTold = false;
}

} // namespace tovira
