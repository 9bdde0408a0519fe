#include "support/qml_warning_guard.h"

#include <QApplication>
#include <gmock/gmock.h>

// gtest_discover_tests runs this binary without ctest's environment, so the platform
// default is set here rather than in the test properties alone.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    tovira::test::failTestsOnQmlWarnings();
    return RUN_ALL_TESTS();
}
