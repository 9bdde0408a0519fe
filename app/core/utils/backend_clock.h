#pragma once

#include "core/utils/clock.h"
#include "core/utils/date_time.h"

#include <optional>

namespace tovira {

/// The backend's clock as this device knows it: the device clock plus the offset learned from
/// the backend's answers. Local edits are stamped with it, so that a local edit and a backend
/// row are ordered by times of one clock whatever the device clock says.
class BackendClock
{
public:
    /// An offset beyond this is not applied: a clock that far off is more likely a wrong answer
    /// than a wrong clock, and the user is told once instead.
    static constexpr qint64 trustedOffsetLimitSeconds = 24 * 3600;

    /// The current instant in backend time by the device's `clock`, held in local time.
    [[nodiscard]] static DateTime now(const Clock &device);
    /// The backend's own time as its answers last told it, whether or not the offset is trusted
    /// for stamping: what a backend row can be no later than.
    [[nodiscard]] static DateTime backendNow(const Clock &device);
    /// What the backend's clock is ahead of the device's, as learned; none before any answer.
    [[nodiscard]] static std::optional<qint64> offsetMicroseconds();
    /// Whether the learned offset is applied by now().
    [[nodiscard]] static bool offsetTrusted();

    /// The backend said it was `backendTime` at some moment between the request leaving at
    /// `sentAt` and the answer arriving at `answeredAt` (device times), or up to
    /// `resolutionUs` later (a Date header is whole seconds). The offset is the middle of what
    /// all answers since the clocks last moved allow.
    static void learn(DateTime backendTime, DateTime sentAt, DateTime answeredAt, qint64 resolutionUs = 0);
    /// How far the offset may be off, by what the answers allow.
    [[nodiscard]] static qint64 marginMicroseconds();
    /// Puts back an offset kept from an earlier start, with its margin; an offset learned since
    /// wins.
    static void restore(qint64 offsetUs, qint64 marginUs);
    /// Whether an offset was learned since it was last kept.
    [[nodiscard]] static bool changedSinceKept();
    static void markKept();
    /// Forgets everything (tests).
    static void reset();
};

} // namespace tovira
