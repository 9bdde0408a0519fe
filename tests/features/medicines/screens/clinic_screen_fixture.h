#pragma once

#include "repositories/clinic_operations_fixture.h"

#include "support/screen_fixture.h"

namespace tovira::test {

/// A clinic operations page loaded offscreen over the signed-in clinic's encrypted database;
/// QML warnings are collected.
class ClinicScreenTest : public ClinicOperationsTest, protected ScreenProbe
{
protected:
    void SetUp() override
    {
        ClinicOperationsTest::SetUp();
        startScreens();
        AppServices::instance()->setContainer(&container);
    }
    void TearDown() override
    {
        stopScreens();
        ClinicOperationsTest::TearDown();
    }
    QObject *load(const QString &screen) { return loadScreen(screen); }
    /// The screen's C++ side, the first child of that type.
    template<class View>
    View *view() const
    {
        return fixture->find<QObject>("screenUnderTest")->findChild<View *>();
    }
};

} // namespace tovira::test
