#pragma once

#include <QtGlobal>

namespace tovira::test {

/// Makes every QML warning printed while a test runs fail that test: a binding that throws, a
/// signal parameter used undeclared or a missing property are faults of the screens even when
/// the test's own checks pass. A few warnings that come wholly from inside Qt pass, each with its
/// reason beside it in the allow-list.
void failTestsOnQmlWarnings();

} // namespace tovira::test
