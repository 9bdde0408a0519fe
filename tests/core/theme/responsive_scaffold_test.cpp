/*
 * Shows the responsive frame around a page for a signed-in receptionist and checks which bars
 * exist as the window shrinks from 1280 to 899. SetUp starts a session, creates a clinic and signs
 * a user up with its invite code. The test then hands that sign-in to the application services
 * before loading the QML.
 */
#include "quick_fixture.h"
#include "support/standin_session.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// The frame around a page of a receptionist signed in for real over the backend stand-in.
class ResponsiveScaffold : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs; `auth` is then
        // empty and resetting it does nothing.
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        session.bind(*container);
        // The clinic has to exist first, because the invite code is obtained through its admin.
        const test::Account admin = session.backend->createClinic();
        auth = test::StandinSession::signUp(
            *container, u"Sara Khan"_s, std::nullopt, session.backend->inviteCode(admin));
    }
    void TearDown() override
    {
        // Goes from user to used: the notifier, then the container it was signed up through, then
        // the session bound to that container.
        auth.reset();
        container.reset();
        session.stop();
    }

    test::StandinSession session;
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    std::shared_ptr<AuthNotifier> auth;
};

TEST_F(ResponsiveScaffold, WideShowsSideBarAndStatusBarNarrowTheBottomBar)
{
    // The entries expected below depend on this role, so a different one stops the test here.
    ASSERT_EQ(auth->state().profile->fields().role, UserRole::receptionist);
    QCoreApplication::setApplicationVersion(u"1.2.8+11"_s);
    // Constructing the fixture makes fresh services, so it has to come before the instance() calls
    // that fill them.
    test::QuickFixture quick;
    AppServices::instance()->setAuth(auth.get());
    AppServices::instance()->setPendingChanges(2);
    QQuickWindow *window = quick.load(
        u"ResponsiveScaffold { anchors.fill: parent; currentPath: \"/dashboard\"; Item { objectName: \"content\" } }"_s);
    ASSERT_NE(window, nullptr);
    quick.settle();

    auto *sidebar = quick.findItem("sidebar");
    ASSERT_NE(sidebar, nullptr);
    EXPECT_TRUE(sidebar->isVisible());
    EXPECT_NE(quick.findItem("sidebarEntry:/billing"), nullptr);
    EXPECT_EQ(quick.findItem("sidebarEntry:/reports"), nullptr) << "closed to a receptionist";
    EXPECT_FALSE(quick.findItem("analyticsCard")->isVisible());
    ASSERT_NE(quick.findItem("statusSession"), nullptr);
    EXPECT_EQ(quick.findItem("statusSession")->property("text").toString(), u"Active Session: Sara Khan"_s);
    EXPECT_EQ(quick.findItem("statusData")->property("text").toString(), u"Syncing…"_s);
    EXPECT_EQ(quick.findItem("statusVersion")->property("text").toString(), u"Version 1.2.8"_s);
    EXPECT_EQ(quick.findItem("bottomNav"), nullptr);

    // One below the 900 at which the wide layout begins.
    window->setWidth(899);
    quick.settle();
    // The side bar is only hidden, so the pointer found earlier is still used, whereas the status
    // bar and the bottom bar are looked up anew and must be missing from the visual tree in the
    // layout that lacks them.
    EXPECT_FALSE(sidebar->isVisible());
    EXPECT_EQ(quick.findItem("statusBar"), nullptr) << "the status bar goes with the wide layout";
    EXPECT_NE(quick.findItem("bottomNav"), nullptr);
    EXPECT_NE(quick.findItem("bottomNav:/settings"), nullptr);
    EXPECT_EQ(quick.findItem("bottomNav:/reports"), nullptr);
    EXPECT_NE(quick.findItem("content"), nullptr) << "the page stays";
}

} // namespace
} // namespace tovira
