/*
 * Tests the PIN lock that follows the signed-in user. AppLockNotifier holds the state (user, PIN
 * enabled, locked) and asks AppLockService, which keeps PIN records and counts of wrong tries in a
 * secure store. The first tests cover user switches, failing stores and setting or removing a PIN,
 * using a store whose reads can be held. The later ones move a fixed clock to check the waits
 * after wrong tries, also across a restart.
 */
#include "features/security/providers/app_lock_notifier.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/app_lock_service.h"
#include "support/fake_clock.h"

#include <QCoroSignal>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// Makes GoogleTest print a state readably when a comparison fails. It is found through the
// namespace of AppLockState, so it has to stay outside the unnamed namespace.
void PrintTo(const AppLockState &s, std::ostream *os)
{
    *os << "{" << (s.userId ? s.userId->toStdString() : "none") << ", " << s.enabled << ", " << s.locked
        << "}";
}

namespace {

/// An in-memory store whose reads can be held until released, to interleave checks.
class GatedStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (held.contains(key)) {
            QSignalSpy wait(&gate, &QObject::objectNameChanged);
            // Checks again after each signal, because releasing another key emits the same one.
            while (held.contains(key))
                co_await qCoro(&gate, &QObject::objectNameChanged);
        }
        // The value is fetched after the gate opens, so the reader gets what is stored by then.
        co_return co_await inner.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override { return inner.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return inner.remove(key); }

    void release(const QString &key)
    {
        // The key has to go before the signal: the signal resumes the waiting reads directly, and
        // one that still found its key held would go back to waiting.
        held.remove(key);
        // The signal is emitted just when the name really changes, hence one more letter each
        // time.
        gate.setObjectName(gate.objectName() + u"x"_s);
    }

    InMemorySecureStore inner;
    QSet<QString> held;
    QObject gate;
};

const QString alice = u"alice"_s;
const QString bob = u"bob"_s;

class AppLockNotifierTest : public ::testing::Test
{
protected:
    AppLockNotifierTest()
    {
        // alice has PIN 246810, bob has none.
        store->inner.setEntry(AppLockService::keyFor(alice),
            AppLockService::makeRecord(AppLockService::newSalt(), u"246810"_s));
        // Connected before any user is set, so the list starts with the first change.
        QObject::connect(
            &notifier, &AppLockNotifier::stateChanged, [this] { seen.push_back(notifier.state()); });
    }

    // Members are built in the order they are declared, and the notifier's initializer uses the
    // clock and the store. Both must stay above it.
    test::FakeClock clock { test::FakeClock::device() };
    std::shared_ptr<GatedStore> store = std::make_shared<GatedStore>();
    AppLockNotifier notifier { std::make_shared<AppLockService>(store, clock) };
    std::vector<AppLockState> seen;
};

AppLockState st(std::optional<QString> user, bool enabled, bool locked)
{
    return { std::move(user), enabled, locked };
}

TEST_F(AppLockNotifierTest, FollowsTheUserClosingWhileItChecks)
{
    QCoro::waitFor(notifier.syncUser(bob));
    QCoro::waitFor(notifier.syncUser(alice));
    QCoro::waitFor(notifier.syncUser(std::nullopt));
    // A new user first appears as locked without a PIN while the store is read, then with the real
    // answer: bob opens, alice stays locked. With no user there is nothing to check, so a single
    // open state follows.
    EXPECT_EQ(seen,
        (std::vector<AppLockState> { st(bob, false, true), st(bob, false, false), st(alice, false, true),
            st(alice, true, true), st(std::nullopt, false, false) }));
}

TEST_F(AppLockNotifierTest, UnlockOpensOnlyOnTheRightPinAndBackgroundClosesAgain)
{
    QCoro::waitFor(notifier.syncUser(alice));
    EXPECT_FALSE(QCoro::waitFor(notifier.unlock(u"000000"_s)));
    // The first five digits of the right PIN are not enough.
    EXPECT_FALSE(QCoro::waitFor(notifier.unlock(u"24681"_s)));
    EXPECT_EQ(notifier.state(), st(alice, true, true));
    EXPECT_TRUE(QCoro::waitFor(notifier.unlock(u"246810"_s)));
    EXPECT_EQ(notifier.state(), st(alice, true, false));
    notifier.lockWhenBackgrounded();
    EXPECT_EQ(notifier.state(), st(alice, true, true));
}

TEST_F(AppLockNotifierTest, WithoutAPinUnlockIsFalseAndBackgroundDoesNothing)
{
    QCoro::waitFor(notifier.syncUser(bob));
    // False means that no PIN was confirmed. The lock is open all the same, as the state below
    // shows.
    EXPECT_FALSE(QCoro::waitFor(notifier.unlock(u"246810"_s)));
    notifier.lockWhenBackgrounded();
    EXPECT_EQ(notifier.state(), st(bob, false, false));

    QCoro::waitFor(notifier.syncUser(std::nullopt));
    notifier.lockWhenBackgrounded();
    EXPECT_FALSE(QCoro::waitFor(notifier.unlock(u"246810"_s)));
    EXPECT_EQ(notifier.state(), st(std::nullopt, false, false));
}

TEST_F(AppLockNotifierTest, SetPinEnablesAndDisableRemovesForThatUserOnly)
{
    QCoro::waitFor(notifier.syncUser(bob));
    QCoro::waitFor(notifier.setPin(bob, u"135790"_s));
    // Setting a PIN does not lock out the user who has just chosen it; going to the background
    // would.
    EXPECT_EQ(notifier.state(), st(bob, true, false));

    QCoro::waitFor(notifier.disable(alice)); // someone else's PIN: the state stays
    EXPECT_EQ(notifier.state(), st(bob, true, false));
    QCoro::waitFor(notifier.disable(bob));
    EXPECT_EQ(notifier.state(), st(bob, false, false));
    EXPECT_FALSE(store->inner.entries().contains(AppLockService::keyFor(bob)));
}

TEST_F(AppLockNotifierTest, AUserSwitchDuringTheCheckEndsInTheNewUsersState)
{
    store->held.insert(AppLockService::keyFor(alice));
    // Runs until the held read and stops there, with alice shown as locked.
    auto aliceCheck = notifier.syncUser(alice);
    EXPECT_EQ(notifier.state(), st(alice, false, true));
    QCoro::waitFor(notifier.syncUser(bob));
    store->release(AppLockService::keyFor(alice));
    // Waits for alice's check to finish, so that its late answer has really come in before the
    // state is compared.
    QCoro::waitFor(std::move(aliceCheck));
    EXPECT_EQ(notifier.state(), st(bob, false, false)) << "alice's late answer is dropped";
}

TEST_F(AppLockNotifierTest, AFailedCheckStaysLockedShowsTheErrorAndIsRetriedOnUnlock)
{
    store->inner.failNext(u"The keyring is locked"_s);
    QCoro::waitFor(notifier.syncUser(bob));
    // Without an answer the notifier cannot know whether there is a PIN, so it stays locked
    // instead of opening.
    EXPECT_EQ(notifier.state(), st(bob, false, true));
    EXPECT_EQ(notifier.error(), u"The keyring is locked"_s);

    // The store answers again: bob has no PIN, so the lock opens.
    QSignalSpy finished(&notifier, &AppLockNotifier::unlockFinished);
    // Any PIN will do here: the unlock repeats the failed check first, finds that bob has none and
    // reports success.
    notifier.requestUnlock(u"999999"_s);
    // The signal may already have come during the request, and wait() would miss it, so the count
    // is checked first.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(20000));
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_EQ(notifier.state(), st(bob, false, false));
    EXPECT_TRUE(notifier.error().isEmpty());
}

TEST_F(AppLockNotifierTest, AFailedVerifyEndsBusyWithTheErrorAndKeepsTheLockClosed)
{
    QCoro::waitFor(notifier.syncUser(alice));
    // Set after syncUser(), so the failure hits the reading of the PIN during the unlock and not
    // the first check.
    store->inner.failNext(u"The keyring is locked"_s);
    QSignalSpy finished(&notifier, &AppLockNotifier::unlockFinished);
    notifier.requestUnlock(u"246810"_s);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(20000));
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_FALSE(notifier.busy());
    EXPECT_EQ(notifier.error(), u"The keyring is locked"_s);
    EXPECT_EQ(notifier.state(), st(alice, true, true));
}

TEST_F(AppLockNotifierTest, SetPinRefusalLeavesTheStateAndReportsTheText)
{
    QCoro::waitFor(notifier.syncUser(bob));
    QSignalSpy finished(&notifier, &AppLockNotifier::setPinFinished);
    // Six characters, but one is a letter. The refusal arrives as a signal with the result and the
    // text.
    notifier.requestSetPin(bob, u"12a456"_s);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(20000));
    EXPECT_FALSE(finished.front().at(0).toBool());
    EXPECT_EQ(finished.front().at(1).toString(), u"PIN must contain exactly 6 digits."_s);
    EXPECT_EQ(notifier.state(), st(bob, false, false));
}

TEST(AppLockServiceWait, FiveWrongTriesEarnThirtySecondsThenDoublingUpToAnHour)
{
    using std::chrono::seconds;
    // From the fifth failure on the wait is 30 seconds doubled for each further one: 11 gives 30 ×
    // 64 = 1920, and 12 would give 3840 but is capped at 3600. The last row makes sure a huge
    // count does not overflow the doubling.
    const struct
    {
        int failures;
        seconds wait;
    } cases[] = { { 0, seconds(0) }, { 4, seconds(0) }, { 5, seconds(30) }, { 6, seconds(60) },
        { 7, seconds(120) }, { 11, seconds(1920) }, { 12, seconds(3600) }, { 40, seconds(3600) },
        { 100000, seconds(3600) } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(AppLockService::waitAfter(c.failures), c.wait);
    }
}

/// The lock of alice (PIN 246810) on a fixed clock that the test moves.
class AppLockWaitTest : public AppLockNotifierTest
{
protected:
    AppLockWaitTest()
    {
        // The clock is switched before the first check, so no wait is ever measured against the
        // device's time. nowMs already has its value when this body runs.
        clock.follow([this] { return DateTime::fromMillisecondsSinceEpoch(nowMs); });
        QCoro::waitFor(notifier.syncUser(alice));
    }

    bool tryPin(AppLockNotifier &lock, const QString &pin) { return QCoro::waitFor(lock.unlock(pin)); }
    // Tries made during a wait are refused without being counted, so a caller moves the clock past
    // the wait first.
    void wrongTries(int count)
    {
        for (int i = 0; i < count; ++i)
            EXPECT_FALSE(tryPin(notifier, u"000000"_s));
    }
    [[nodiscard]] QString storedAttempts() const
    {
        return store->inner.entries().value(AppLockService::attemptsKeyFor(alice));
    }

    qint64 nowMs = 1'800'000'000'000;
};

TEST_F(AppLockWaitTest, TheFifthWrongTryMakesTheNextWaitAndTheRightPinIsNotCheckedMeanwhile)
{
    wrongTries(4);
    EXPECT_EQ(notifier.retryAt(), 0) << "four wrong tries cost nothing";
    wrongTries(1);
    EXPECT_EQ(notifier.retryAt(), nowMs + 30'000);
    // The store keeps the count and the time the wait ends, in milliseconds, joined by a colon.
    EXPECT_EQ(storedAttempts(), u"5:"_s + QString::number(nowMs + 30'000));

    // One second before the wait ends.
    nowMs += 29'000;
    EXPECT_FALSE(tryPin(notifier, u"246810"_s)) << "the right PIN is not even checked during the wait";
    EXPECT_TRUE(notifier.locked());
    // The clock has moved by 29 seconds, which is taken off again to get the end time stored
    // before.
    EXPECT_EQ(storedAttempts(), u"5:"_s + QString::number(nowMs - 29'000 + 30'000)) << "and not counted";

    // Now exactly at the end of the wait, where a try is allowed again. It is the sixth wrong one
    // and costs 60 seconds.
    nowMs += 1'000;
    wrongTries(1);
    EXPECT_EQ(notifier.retryAt(), nowMs + 60'000) << "each further wrong try doubles the wait";
    nowMs += 60'000;
    EXPECT_TRUE(tryPin(notifier, u"246810"_s));
    EXPECT_FALSE(notifier.locked());
    EXPECT_EQ(notifier.retryAt(), 0);
    EXPECT_FALSE(store->inner.entries().contains(AppLockService::attemptsKeyFor(alice))) << "count cleared";

    // Locks again. Had the old count of six remained, the next wrong try would bring a wait at
    // once.
    notifier.lockWhenBackgrounded();
    wrongTries(4);
    EXPECT_EQ(notifier.retryAt(), 0) << "a right PIN starts the count again";
}

TEST_F(AppLockWaitTest, TheWaitAndTheCountSurviveARestart)
{
    wrongTries(5);
    nowMs += 30'000;
    // The sixth wrong try, right at the end of the first wait, so 60 seconds follow.
    wrongTries(1);
    const qint64 retryAt = nowMs + 60'000;
    ASSERT_EQ(notifier.retryAt(), retryAt);

    // A new run of the program: a new lock over the same secure store.
    AppLockNotifier restarted { std::make_shared<AppLockService>(store, clock) };
    // Reading the user's stored record brings back the end of the wait before any PIN is tried.
    QCoro::waitFor(restarted.syncUser(alice));
    EXPECT_TRUE(restarted.locked());
    EXPECT_EQ(restarted.retryAt(), retryAt) << "shown at once";
    EXPECT_FALSE(tryPin(restarted, u"246810"_s));

    nowMs = retryAt;
    EXPECT_FALSE(tryPin(restarted, u"111111"_s));
    EXPECT_EQ(restarted.retryAt(), nowMs + 120'000) << "the seventh wrong try in a row";

    // A clock set back an hour does not make the wait longer than the count allows.
    nowMs -= 3'600'000;
    AppLockNotifier setBack { std::make_shared<AppLockService>(store, clock) };
    QCoro::waitFor(setBack.syncUser(alice));
    // The stored end now lies an hour and 120 seconds ahead. It is cut to the 120 seconds that
    // seven wrong tries earn, counted from the clock's present time.
    EXPECT_EQ(setBack.retryAt(), nowMs + 120'000);
}

TEST_F(AppLockWaitTest, ADamagedCountWaitsAsAfterFiveAndANewPinClearsIt)
{
    store->inner.setEntry(AppLockService::attemptsKeyFor(alice), u"garbage"_s);
    // The unreadable text counts as five, so this is the sixth wrong try and brings 60 seconds.
    wrongTries(1);
    EXPECT_EQ(notifier.retryAt(), nowMs + 60'000) << "read as five wrong tries already made";

    // Setting a new PIN ends the running wait too, so the new PIN can be used at once.
    QCoro::waitFor(notifier.setPin(alice, u"135790"_s));
    EXPECT_EQ(notifier.retryAt(), 0);
    EXPECT_FALSE(store->inner.entries().contains(AppLockService::attemptsKeyFor(alice)));
    notifier.lockWhenBackgrounded();
    EXPECT_TRUE(tryPin(notifier, u"135790"_s));

    // Builds up a stored count again, so that disable() has one to remove.
    wrongTries(5);
    QCoro::waitFor(notifier.disable(alice));
    EXPECT_FALSE(store->inner.entries().contains(AppLockService::attemptsKeyFor(alice)))
        << "removing the PIN removes its count";
}

TEST_F(AppLockWaitTest, AScriptGetsFewTriesInADay)
{
    // Each try is made the moment the wait allows it.
    const qint64 start = nowMs;
    int tries = 0;
    while (nowMs - start < 24LL * 3600 * 1000) {
        // Jumps to the end of the wait. Without one retryAt() is 0, and the maximum keeps the
        // clock from going back.
        nowMs = std::max(nowMs, notifier.retryAt());
        // Tries 000000, 000001 and so on, padded to six digits; the loop ends long before 246810.
        EXPECT_FALSE(tryPin(notifier, u"%1"_s.arg(tries, 6, 10, QChar(u'0'))));
        ++tries;
    }
    // The first twelve tries take 3810 seconds, and each later one costs an hour. That makes 35
    // tries, the last of them just after the day is over.
    EXPECT_LT(tries, 40) << "of a million PINs";
}

} // namespace
} // namespace tovira
