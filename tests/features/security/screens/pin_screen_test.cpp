/*
 * Drives the lock gate with simulated clicks and key presses, and checks both the items on screen
 * and the lock state behind them. SetUp stores a PIN and publishes the lock through AppServices
 * before the QML is loaded; pause() then locks the app, and type() and unlock() work the form that
 * appears. The PIN service and the tests share one in-memory store, so a test can make a store
 * operation fail. The last test needs no window and checks only the prompt text.
 */
#include "core/theme/app_lifecycle.h"
#include "core/utils/clock.h"
#include "features/security/providers/app_lock_notifier.h"
#include "features/security/screens/pin_screen_form.h"
#include "quick_fixture.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/app_lock_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// The lock gate over a real lock state holder and PIN service on an in-memory store.
class AppLockGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(lock->setPin(u"user-1"_s, u"123456"_s));
        AppServices::instance()->setAppLock(lock.get());
        window = quick.load(
            u"AppLockGate { id: gate; anchors.fill: parent; Loader { active: !gate.locked; sourceComponent: Item { objectName: \"pages\" } } }"_s);
        ASSERT_NE(window, nullptr);
        quick.settle();
    }

    // AppServices holds a raw pointer, so it is cleared before the members, and with them the
    // lock, are destroyed.
    void TearDown() override { AppServices::instance()->setAppLock(nullptr); }

    // Reports a normal window first and a minimized one second, so that there is a change to react
    // to. The application state stays active in both calls; only the window state differs.
    void pause()
    {
        AppLifecycle *lifecycle = AppServices::instance()->lifecycle();
        lifecycle->update(Qt::ApplicationActive, QWindow::Windowed);
        lifecycle->update(Qt::ApplicationActive, QWindow::Minimized);
        quick.settle();
    }

    PinScreenForm *form() const { return window->findChild<PinScreenForm *>(u"pinForm"_s); }

    // Adds to what the field already holds, so a test that needs a fresh entry must empty the
    // field first.
    void type(const QString &text)
    {
        auto *field = quick.findItem("pinFieldInput");
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        quick.settle();
    }

    /// Clicks "Unlock" and waits until the check has answered.
    void unlock()
    {
        quick.click(quick.findItem("pinUnlock"));
        // The right PIN removes the form during the wait, so form() is looked up on each pass and
        // a null result counts as an answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form() || !form()->busy(); }, 20000));
        quick.settle();
    }

    // Declared before lock, whose initializer passes this store on; members are initialized in
    // declaration order.
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<AppLockNotifier> lock
        = std::make_shared<AppLockNotifier>(std::make_shared<AppLockService>(store, Clock::system()));
    test::QuickFixture quick;
    QQuickWindow *window = nullptr;
};

TEST_F(AppLockGateTest, PausedWithAPinShowsThePinScreenUntilTheRightPin)
{
    EXPECT_NE(quick.findItem("pages"), nullptr);
    EXPECT_EQ(quick.findItem("pinScreen"), nullptr);

    pause();
    EXPECT_EQ(quick.findItem("pages"), nullptr) << "no page is shown under the PIN screen";
    ASSERT_NE(quick.findItem("pinScreen"), nullptr);
    EXPECT_EQ(quick.findItem("pinTitle")->property("text").toString(), u"App locked"_s);
    EXPECT_EQ(quick.findItem("pinPrompt")->property("text").toString(), u"Enter your PIN to continue."_s);

    type(u"12ab3"_s);
    EXPECT_EQ(form()->pin(), u"123"_s) << "letters are refused";
    // The field holds 123, so 4, 5 and 6 fill it and 7 is dropped.
    type(u"4567"_s);
    EXPECT_EQ(form()->pin(), u"123456"_s) << "a seventh digit is refused";

    quick.findItem("pinFieldInput")->setProperty("text", u"12345"_s);
    unlock();
    EXPECT_EQ(form()->errorText(), u"Enter your 6-digit PIN."_s);

    // If 12345 were still in the field, typing zeros would give 123450 and not 000000.
    quick.findItem("pinFieldInput")->setProperty("text", QString());
    type(u"000000"_s);
    unlock();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->errorText(), u"Incorrect PIN. Please try again."_s);
    EXPECT_EQ(quick.findItem("pinFieldInput")->property("text").toString(), QString());
    EXPECT_FALSE(form()->busy());

    type(u"123456"_s);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lock->locked(); }, 20000));
    quick.settle();
    EXPECT_FALSE(lock->locked());
    EXPECT_EQ(quick.findItem("pinScreen"), nullptr);
    EXPECT_NE(quick.findItem("pages"), nullptr) << "the pages are built again";
}

TEST_F(AppLockGateTest, AStoreFailureEndsTheBusyStateAndShowsItsText)
{
    pause();
    ASSERT_NE(form(), nullptr);
    type(u"123456"_s);
    store->failNext(u"The secure store could not read an entry"_s);
    unlock();
    EXPECT_FALSE(form()->busy());
    EXPECT_TRUE(form()->errorText().contains(u"The secure store could not read an entry"_s))
        << form()->errorText().toStdString();
    EXPECT_TRUE(lock->locked());

    // Works whether or not the failed check emptied the field, since a full field refuses more
    // digits and still holds 123456.
    type(u"123456"_s);
    unlock();
    EXPECT_FALSE(lock->locked()) << "the next try works again";
}

TEST(PinScreenForm, PromptNamesTheSignedInUser)
{
    EXPECT_EQ(PinScreenForm::prompt(true, u"Sara Khan"_s), u"Welcome back, Sara Khan. Enter your PIN."_s);
    EXPECT_EQ(PinScreenForm::prompt(false, QString()), u"Enter your PIN to continue."_s);
}

} // namespace
} // namespace tovira
