#pragma once

#include <QTest>
#include <QTimer>

#include <memory>

namespace tovira::test {

/// Waits until the event loop has run past every dialog answer given so far: an answer resumes
/// the code that asked from a zero-delay timer, and such timers fire in the order they started.
[[nodiscard]] inline bool waitPastAnswers()
{
    auto passed = std::make_shared<bool>(false);
    QTimer::singleShot(0, [passed] { *passed = true; });
    return QTest::qWaitFor([&] { return *passed; }, 20000);
}

} // namespace tovira::test
