#pragma once

#include <QTest>

#include <utility>

namespace tovira::test {

/// How long a test waits for something it expects: far past what a slow machine under a full
/// build needs. A wait that succeeds returns as soon as its condition holds, so only a failing
/// test ever waits this out.
inline constexpr int patienceMs = 15'000;

/// Runs the event loop until `condition` holds; false when it still does not after `timeoutMs`.
template<typename Condition>
[[nodiscard]] bool waitUntil(Condition condition, int timeoutMs = patienceMs)
{
    return QTest::qWaitFor(std::move(condition), timeoutMs);
}

} // namespace tovira::test
