/*
 * Changes the session under a running application and checks what the user still sees: a profile
 * save that gets no answer, a theme switch with a PIN set, a sign-out without a connection, and a
 * PIN wait that lasts through a restart. The tests act through the window and cause the trouble
 * from outside, with backend faults, a dead proxy or a clock they can move. They keep the router
 * and page pointers from before the change and compare them afterwards, which tells a page that
 * stayed from one built again. The derived fixtures use configure() to set up the provider
 * container for their tests.
 */
#include "app_window_fixture.h"
#include "core/errors/app_exception.h"

#include "core/theme/app_lifecycle.h"
#include "core/theme/snack_bar_queue.h"
#include "features/security/providers/app_lock_notifier.h"
#include "features/security/screens/pin_screen_form.h"
#include "features/settings/screens/settings_view.h"
#include "platform/providers/clock_provider.h"
#include "support/fake_clock.h"

#include <QColor>
#include <QNetworkProxy>
#include <QScopeGuard>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const QString unableToConnect = u"Unable to connect. Please check your internet connection."_s;

/// The running application, driven through its window, while the session state changes.
class SessionChanges : public test::AppWindowFixture
{
protected:
    // Empty when the profile holds no id. The tests need it to set a PIN and to aim a fault at
    // this user alone.
    [[nodiscard]] QString signedInId() const
    {
        return AppServices::instance()->auth()->profileMap().value(u"id"_s).toString();
    }

    /// Opens the settings page from the side bar, as a user would.
    QQuickItem *openSettings()
    {
        click(item("sidebarEntry:/settings"));
        EXPECT_TRUE(waitForLocation(u"/settings"_s));
        return waitFor("settingsScreen");
    }

    /// Types into the focused field through the window.
    void typeInto(const char *field, const QString &text)
    {
        QQuickItem *input = waitFor(field);
        ASSERT_NE(input, nullptr) << field;
        // Keys go to whatever has the focus, so the field takes it first. Each character is sent
        // as Latin-1, so text outside that range cannot be typed this way.
        input->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier); // typing replaces what is there
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // Empty for an item that is missing, hidden or without text, so it can be polled while pages
    // come and go.
    QString drawnText(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible() ? found->property("text").toString() : QString();
    }

    /// The next snack bar message as drawn.
    QString nextSnack()
    {
        // A message that is already showing satisfies this at once; clear the queue first when a
        // later one is wanted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !drawnText("snackBarText").isEmpty(); }, 30000));
        return drawnText("snackBarText");
    }
};

/// Backend calls of the session give up after a few seconds rather than 20.
class SessionChangesShortDeadline : public SessionChanges
{
protected:
    void configure(ProviderContainer &container) override
    {
        // Shortens the wait for the hanging save below to four seconds, well within the 30 seconds
        // the test allows for the error.
        test::StandinSession::shortDeadline(container, std::chrono::seconds(4));
    }
};

TEST_F(SessionChangesShortDeadline, AFailedProfileSaveKeepsItsDialogTextAndErrorThenASaveStaysOnSettings)
{
    signUpNewClinic();
    QQuickItem *settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Kept to be compared by address later: a router built again would be another object.
    AppRouter *router = root->router();

    click(item("profileTile"));
    ASSERT_NE(waitFor("profilePhoneInput"), nullptr);
    typeInto("profilePhoneInput", u"03009876543"_s);
    // Has to be in place before Save is clicked. It is limited to PATCH on this user's profile, so
    // that other calls still get their answers.
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"method"_s, u"PATCH"_s }, { u"kind"_s, u"hang"_s },
        { u"user"_s, signedInId() } });
    click(item("profileDialogSave"));
    // The request went and its answer never came: the save is not called failed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return drawnText("profileDialogError") == AppException::changeUnansweredMessage(); }, 30000))
        << "error shown: " << drawnText("profileDialogError").toStdString();
    shot(u"settings-failed-profile-save"_s);

    EXPECT_EQ(root->router(), router) << "the router and its pages stay";
    EXPECT_EQ(router->location(), u"/settings"_s);
    EXPECT_EQ(item("settingsScreen"), settings);
    // The form's own state is checked as well as the drawn items, since the two could differ.
    auto *view = settings->findChild<SettingsView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->profileDialog()->shown()) << "the dialog stays open";
    EXPECT_TRUE(item("profilePhoneInput")->isVisible());
    EXPECT_EQ(item("profilePhoneInput")->property("text").toString(), u"03009876543"_s) << "typed text kept";
    EXPECT_EQ(item("profileDialogError")->property("color").value<QColor>(), QColor(0xEF, 0x44, 0x44));

    // With the fault gone the same Save can succeed. The phone number is not typed again, so this
    // also proves that the dialog kept it.
    session.backend->control("DELETE", u"faults"_s);
    click(item("profileDialogSave"));
    EXPECT_EQ(nextSnack(), u"Profile updated."_s);
    EXPECT_EQ(root->router(), router);
    EXPECT_EQ(router->location(), u"/settings"_s) << "the message is seen on the settings page";
    EXPECT_EQ(item("settingsScreen"), settings);
    // The saved number has to reach the session's own profile, not just the message.
    EXPECT_EQ(AppServices::instance()->auth()->profileMap().value(u"phone"_s).toString(), u"03009876543"_s);
}

TEST_F(SessionChanges, DarkModeStaysOnSettingsWithoutAskingForThePin)
{
    signUpNewClinic();
    AppLockNotifier *lock = AppServices::instance()->appLock();
    ASSERT_NE(lock, nullptr);
    // The PIN has to be stored before the switch: without one the application would have no reason
    // to lock, and the test would pass without showing anything.
    QCoro::waitFor(lock->setPin(signedInId(), u"123456"_s));
    QQuickItem *settings = openSettings();
    ASSERT_NE(settings, nullptr);
    AppRouter *router = root->router();

    click(item("darkModeSwitch"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->dark(); }, 30000));
    // The theme has turned and the page is at rest: a lock or a rebuilt page would show now.
    ASSERT_TRUE(test::waitForRest(window));
    EXPECT_FALSE(lock->locked());
    EXPECT_EQ(item("pinScreen"), nullptr);
    EXPECT_EQ(root->router(), router);
    EXPECT_EQ(router->location(), u"/settings"_s);
    EXPECT_EQ(item("settingsScreen"), settings) << "the page is not built again";
    EXPECT_TRUE(item("darkModeSwitch")->property("checked").toBool());
}

TEST_F(SessionChanges, ASignOutThatCannotReachTheServerSaysWhyAndStaysSignedIn)
{
    signUpNewClinic();
    // The server cannot be reached: every connection is refused.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 9));
    // The proxy holds for the whole process, so it is put back however the test is left; otherwise
    // later tests would run without a connection.
    auto online = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
    click(item("dashboardLogout"));
    EXPECT_EQ(nextSnack(), unableToConnect);
    shot(u"dashboard-sign-out-offline"_s);
    EXPECT_TRUE(AppServices::instance()->auth()->signedIn());
    EXPECT_EQ(root->router()->location(), u"/dashboard"_s);
    EXPECT_NE(item("dashboardScreen"), nullptr);

    // The connection is needed again now and not at the end of the test, so the guard is released
    // and its work done by hand.
    online.dismiss();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Takes away the message of the failed sign-out before the second try.
    AppServices::instance()->snackBar()->clear();
    click(item("dashboardLogout"));
    EXPECT_TRUE(waitForLocation(u"/login"_s)) << "signs out once the server answers";
}

/// The PIN screen of a signed-in user with PIN 123456, on a clock the test can move forward.
class PinWait : public SessionChanges
{
protected:
    void configure(ProviderContainer &container) override
    {
        // A pointer to the fixture's clock is handed over, so moving the clock during a test is
        // seen by whatever reads this provider.
        container.overrideWithValue(clockProvider, static_cast<const Clock *>(&clock));
    }

    // Real time plus an offset: the clock keeps running by itself and jumps when a test raises the
    // offset.
    test::FakeClock clock { [this] {
        return DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + ahead.count());
    } };

    /// Types the PIN and presses Enter; returns once it was checked (or the screen went).
    void tryPin(const QString &pin)
    {
        typeInto("pinFieldInput", pin);
        // A right PIN takes the screen and its form away while the check is awaited. The QPointer
        // then turns null and ends the wait, where a plain pointer would dangle.
        QPointer<PinScreenForm> form = pinForm();
        ASSERT_NE(form, nullptr);
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form || !form->busy(); }, 10000));
    }

    // Null while no PIN screen is up.
    [[nodiscard]] PinScreenForm *pinForm() const
    {
        QQuickItem *screen = item("pinScreen");
        return screen ? screen->findChild<PinScreenForm *>(u"pinForm"_s) : nullptr;
    }

    // Added to the real time by the clock above. It belongs to the fixture, so relaunch() does not
    // set it back.
    std::chrono::milliseconds ahead { 0 };
};

TEST_F(PinWait, FiveWrongTriesMakeTheScreenCountDownAlsoAfterARestart)
{
    signUpNewClinic();
    AppLockNotifier *lock = AppServices::instance()->appLock();
    QCoro::waitFor(lock->setPin(signedInId(), u"123456"_s));
    // Minimizing the window is what brings up the lock; the PIN screen is awaited before the
    // window is restored.
    AppServices::instance()->lifecycle()->update(Qt::ApplicationActive, QWindow::Minimized);
    ASSERT_NE(waitFor("pinScreen"), nullptr);
    AppServices::instance()->lifecycle()->update(Qt::ApplicationActive, QWindow::Windowed);

    // Four wrong tries get the ordinary message; the fifth, below, starts the wait of 30 seconds.
    for (int i = 0; i < 4; ++i)
        tryPin(u"000000"_s);
    EXPECT_EQ(drawnText("pinFieldError"), u"Incorrect PIN. Please try again."_s);
    tryPin(u"000000"_s);
    EXPECT_EQ(drawnText("pinFieldError"), u"Too many incorrect attempts. Try again in 0:30."_s);
    EXPECT_FALSE(item("pinFieldInput")->isEnabled());
    EXPECT_FALSE(item("pinUnlock")->isEnabled());
    shot(u"pin-countdown"_s);

    // Ten of the 30 seconds pass at once, so the countdown has to show 0:20.
    ahead += std::chrono::seconds(10);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return drawnText("pinFieldError") == u"Too many incorrect attempts. Try again in 0:20."_s; },
        test::patienceMs))
        << drawnText("pinFieldError").toStdString();

    relaunch();
    ASSERT_NE(waitFor("pinScreen"), nullptr) << "the restored session meets the PIN screen";
    // Only the start of the text is compared, as the restart itself takes some real seconds off
    // the countdown.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return drawnText("pinFieldError").startsWith(u"Too many incorrect attempts. Try again in 0:"_s);
        },
        test::patienceMs))
        << "the wait survives the restart: " << drawnText("pinFieldError").toStdString();
    // The form is fetched again, since the one from before the restart went with its window.
    const PinScreenForm *form = pinForm();
    ASSERT_NE(form, nullptr);
    EXPECT_GT(form->waitSeconds(), 0);
    // The first run left 20 seconds. A wait begun anew would show up to 30 and fail here.
    EXPECT_LE(form->waitSeconds(), 20) << "counted from the first run's wait, not anew";
    shot(u"pin-countdown-after-restart"_s);

    // At most 20 seconds are left, so 21 more end the wait whatever the restart took: 10 + 21 =
    // 31, past the 30 in all.
    ahead += std::chrono::seconds(21);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("pinFieldInput")->isEnabled(); }, test::patienceMs));
    EXPECT_EQ(drawnText("pinFieldError"), QString());
    // The right PIN has to work at once after the wait; the wrong tries before it no longer hold
    // it back.
    tryPin(u"123456"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item("pinScreen") == nullptr; }, test::patienceMs));
    EXPECT_NE(waitFor("dashboardScreen"), nullptr);
}

} // namespace
} // namespace tovira
