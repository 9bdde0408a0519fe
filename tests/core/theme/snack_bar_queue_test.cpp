/*
 * Tests the message queue by itself, then the bar that shows its messages inside the whole
 * application. The first test runs on real timers, so it polls for each change of message.
 */
#include "core/theme/snack_bar_queue.h"
#include "quick_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(SnackBarQueue, ShowsMessagesInTurnForTheirDuration)
{
    SnackBarQueue queue;
    queue.show(u"Saved."_s, 60);
    queue.show(u"Synced."_s, 60);
    EXPECT_TRUE(queue.showing());
    EXPECT_EQ(queue.message(), u"Saved."_s);
    // pending() counts the waiting messages, without the one being shown.
    EXPECT_EQ(queue.pending(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(queue.message(), u"Synced."_s, test::patienceMs);
    EXPECT_EQ(queue.pending(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!queue.showing(), test::patienceMs);

    // With ten seconds each, "Two" can appear at once only through dismissCurrent(), not because
    // time ran out.
    queue.show(u"One"_s, 10000);
    queue.show(u"Two"_s, 10000);
    queue.dismissCurrent();
    EXPECT_EQ(queue.message(), u"Two"_s);
    queue.clear();
    EXPECT_FALSE(queue.showing());
    EXPECT_EQ(queue.pending(), 0);
}

TEST(SnackBarHost, MessageOutlivesThePageThatShowedIt)
{
    test::QuickFixture fixture;
    AppRouter router { std::nullopt };
    // The router is set before the root file loads, and the first page is then the login screen.
    AppServices::instance()->setRouter(&router);
    ASSERT_NE(fixture.loadRoot(), nullptr);
    auto *stack = fixture.find<QQuickItem>("pageStack");
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(fixture.findItem("loginScreen"), nullptr);

    AppServices::instance()->snackBar()->show(u"Invite code copied."_s);
    // Changes the page while the message is still up; the checks below want the old page gone and
    // the bar still visible.
    AppServices::instance()->go(u"/signup"_s);
    fixture.settle();

    EXPECT_NE(fixture.findItem("signupScreen"), nullptr);
    EXPECT_EQ(fixture.findItem("loginScreen"), nullptr);
    auto *bar = fixture.find<QQuickItem>("snackBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(fixture.find<QObject>("snackBarText")->property("text").toString(), u"Invite code copied."_s);
}
