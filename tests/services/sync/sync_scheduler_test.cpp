/*
 * Drives the scheduler by hand, with a fake engine in place of the sync and a fake timeline in
 * place of the clock, so minutes of waiting pass in one call. A test starts the scheduler online
 * or offline, then changes the connection, reports a count of pending changes, asks for a run or
 * advances the time, and compares how many runs reached the engine with what the signals reported.
 * The counters keep adding up through a test, also across a second scheduler.
 */
#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"
#include "services/sync/connectivity_service.h"
#include "services/sync/fake_sync_engine.h"
#include "services/sync/fake_timeline.h"
#include "services/sync/sync_scheduler.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tovira {
namespace {

using test::FakeSyncEngine;
using test::FakeTimeline;

class SyncSchedulerTest : public ::testing::Test
{
protected:
    /// A scheduler on the fake timeline; `online` is what the platform reports at start.
    SyncScheduler &start(bool online)
    {
        monitor->setKinds({ online ? ConnectivityKind::wifi : ConnectivityKind::none });
        SyncScheduler::Hooks hooks;
        // The hooks read the fixture's members when they are called, so a test can sign the user
        // out or make the engine unavailable after the scheduler has been built.
        hooks.profile = [this] { return profile; };
        hooks.engine = [this] { return engine.engine(); };
        hooks.isOnlineNow = [this] { return connectivity.isOnlineNow(); };
        hooks.makeTimer = timeline.factory();
        scheduler = std::make_unique<SyncScheduler>(std::move(hooks), &connectivity);
        // The scheduler is also the context of its own connections, so they go with it when a test
        // resets it and starts another.
        QObject::connect(
            scheduler.get(), &SyncScheduler::runStarted, scheduler.get(), [this] { ++runsStarted; });
        QObject::connect(scheduler.get(), &SyncScheduler::runFinished, scheduler.get(),
            [this](const SyncRunOutcome &outcome) { outcomes.push_back(outcome); });
        QObject::connect(
            scheduler.get(), &SyncScheduler::runEnded, scheduler.get(), [this](bool) { ++runsEnded; });
        // The start-up check runs from the event loop, after the constructor.
        QCoreApplication::processEvents();
        return *scheduler;
    }

    void setOnline(bool online, bool vpnToo = false)
    {
        if (!online)
            monitor->setKinds({ ConnectivityKind::none });
        else if (vpnToo)
            monitor->setKinds({ ConnectivityKind::wifi, ConnectivityKind::vpn });
        else
            monitor->setKinds({ ConnectivityKind::wifi });
        QCoreApplication::processEvents();
    }

    // A run still open when the scheduler is disposed reports no end, so it would go on counting
    // as running here.
    [[nodiscard]] bool running() const { return runsStarted > runsEnded; }

    // Owned by connectivity, which takes it over in the next initialiser; this pointer is kept to
    // change what is reported. It has to stay declared before connectivity, as members are
    // initialised in the order of their declaration.
    FakeConnectivityMonitor *monitor = new FakeConnectivityMonitor({ ConnectivityKind::none });
    ConnectivityService connectivity { std::unique_ptr<ConnectivityMonitor>(monitor) };
    FakeTimeline timeline;
    FakeSyncEngine engine;
    std::optional<UserProfile> profile = test::signedInUser();
    // Declared after the connectivity, the timeline, the engine and the profile, so it is
    // destroyed before what its hooks reach into.
    std::unique_ptr<SyncScheduler> scheduler;
    int runsStarted = 0;
    int runsEnded = 0;
    std::vector<SyncRunOutcome> outcomes;
};

TEST_F(SyncSchedulerTest, OnlineAtStartRunsOnceAsSoonAsTheAnswerArrivesThenEvery300Seconds)
{
    start(true);
    EXPECT_EQ(engine.started, 1);
    EXPECT_EQ(engine.calls, QStringList { u"clinic-1/user-1"_s });
    EXPECT_EQ(runsEnded, 1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes.front().failed);

    timeline.advance(299'999ms);
    EXPECT_EQ(engine.started, 1);
    timeline.advance(1ms);
    EXPECT_EQ(engine.started, 2);
    timeline.advance(600s);
    EXPECT_EQ(engine.started, 4);
}

TEST_F(SyncSchedulerTest, OfflineAtStartNothingRunsUntilTheFirstChangeToOnline)
{
    start(false);
    timeline.advance(900s); // three ticks of the periodic timer
    scheduler->pendingCountChanged(1);
    scheduler->pendingCountChanged(2);
    timeline.advance(10s);
    EXPECT_EQ(engine.started, 0) << "neither ticks nor new changes run while offline";
    EXPECT_EQ(runsStarted, 0);

    setOnline(true);
    EXPECT_EQ(engine.started, 1) << "reconnection runs at once";
    setOnline(true, true);
    EXPECT_EQ(engine.started, 1) << "a repeated online notice starts nothing";

    // The periodic timer keeps its beat through the offline time: 900 + 10 + 290 gives 1200 s. Had
    // reconnecting restarted it, the next tick would come at 1210 s.
    timeline.advance(290s); // the tick at 1200 s
    EXPECT_EQ(engine.started, 2);

    setOnline(false);
    timeline.advance(300s);
    EXPECT_EQ(engine.started, 2);
    setOnline(true);
    EXPECT_EQ(engine.started, 3);
}

TEST_F(SyncSchedulerTest, FiveSavesOneSecondApartGiveOneRunThreeSecondsAfterTheLast)
{
    start(true);
    ASSERT_EQ(engine.started, 1); // the start-up run
    // The saves come at 1 to 5 s and each one puts the run off again, so it falls at 8 s; a delay
    // counted from the first save would have run at 4 s.
    for (qint64 count = 1; count <= 5; ++count) {
        timeline.advance(1s);
        scheduler->pendingCountChanged(count);
    }
    const auto fifthSave = timeline.now();
    timeline.advance(2999ms);
    EXPECT_EQ(engine.started, 1);
    timeline.advance(1ms);
    EXPECT_EQ(engine.started, 2);
    EXPECT_EQ(timeline.now() - fifthSave, 3s);

    // The run's own write-backs lower the count: nothing more is scheduled.
    for (qint64 count = 4; count >= 0; --count)
        scheduler->pendingCountChanged(count);
    scheduler->pendingCountChanged(0);
    // A minute is far longer than the three-second delay and still ends at 68 s, before the
    // periodic tick at 300 s could add a run of its own.
    timeline.advance(60s);
    EXPECT_EQ(engine.started, 2);
}

TEST_F(SyncSchedulerTest, OnlyARiseOfTheCountFromItsLastKnownNumberSchedules)
{
    start(false);
    setOnline(true);
    ASSERT_EQ(engine.started, 1);

    struct Step
    {
        const char *what;
        // None while no number is at hand, because it is still loading or because reading it
        // failed; the next field tells the two apart.
        std::optional<qint64> count;
        bool failed;
        bool runs;
    };
    // Each step is followed by 3 s; the number carried forward is the last one seen.
    const Step steps[] = {
        { "a failure before any number", std::nullopt, true, false },
        { "first number, from nothing", 4, false, true },
        { "loading keeps 4", std::nullopt, false, false },
        { "a fall", 2, false, false },
        { "the same number", 2, false, false },
        { "a failure keeps 2", std::nullopt, true, false },
        { "a rise after the failure", 3, false, true },
    };
    int expected = engine.started;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        scheduler->pendingCountChanged(step.count, step.failed);
        timeline.advance(3s);
        // Of the seven steps only the 4 after nothing and the 3 after 2 are rises, so the expected
        // number goes from 1 to 3.
        expected += step.runs ? 1 : 0;
        EXPECT_EQ(engine.started, expected);
    }

    // A scheduler that starts listening while 7 changes are pending takes 7 as the last count.
    scheduler.reset();
    // The old scheduler is already gone here; start() alone would destroy it only after building
    // its successor.
    start(true);
    const int afterStart = engine.started;
    scheduler->seedPendingCount(7);
    scheduler->pendingCountChanged(6);
    timeline.advance(5s);
    EXPECT_EQ(engine.started, afterStart) << "6 after 7 is a fall, not a rise from 0";
}

TEST_F(SyncSchedulerTest, ThreeRequestsDuringARunGiveExactlyOneRerun)
{
    start(false);
    // A held run stays open until release(), so the requests below arrive while it is under way.
    // It starts although the device is offline: the connection holds back the timer and the
    // pending changes, not a direct request.
    engine.hold = true;
    QCoro::Task<void> first = scheduler->runNow();
    EXPECT_FALSE(first.isReady());
    EXPECT_TRUE(running());
    for (int i = 0; i < 3; ++i) {
        QCoro::Task<void> request = scheduler->runNow();
        EXPECT_TRUE(request.isReady()) << "a request during a run completes at once";
    }
    EXPECT_EQ(engine.started, 1);

    // Ends the first run. The rerun starts within the same call and is held in its turn, which is
    // why running() is true again and a second release is needed.
    engine.release();
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(engine.started, 2) << "the rerun starts as soon as the run ends";
    EXPECT_TRUE(running());

    engine.release();
    timeline.advance(10s);
    EXPECT_EQ(engine.started, 2);
    EXPECT_FALSE(running());
    EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(SyncSchedulerTest, AfterDisposeNothingRunsNotEvenAMarkedRerun)
{
    start(true);
    ASSERT_EQ(engine.started, 1);
    engine.hold = true;
    engine.released = 1; // the start-up run is not held back
    QCoro::Task<void> run = scheduler->runNow();
    scheduler->runNow(); // marks a rerun
    // With this rise, a delayed run, the marked rerun and the periodic timer could each still
    // start something after dispose.
    scheduler->pendingCountChanged(3);
    ASSERT_EQ(engine.started, 2);
    const std::size_t reportedBefore = outcomes.size();
    const int endedBefore = runsEnded;

    scheduler->dispose();
    // The run in progress is not abandoned: its task still completes, but without a signal.
    engine.release();
    EXPECT_TRUE(run.isReady());
    timeline.advance(900s);
    setOnline(false);
    setOnline(true);
    scheduler->pendingCountChanged(9);
    timeline.advance(10s);
    EXPECT_TRUE(scheduler->runNow().isReady());
    EXPECT_EQ(engine.started, 2);
    EXPECT_EQ(outcomes.size(), reportedBefore) << "a run ending after dispose reports nothing";
    EXPECT_EQ(runsEnded, endedBefore);
}

TEST_F(SyncSchedulerTest, EachRunReportsWhetherItFailedAndWithWhichItems)
{
    start(false);
    const QList<SyncError> oneRefused { { u"patients"_s, u"You don't have access to this record."_s } };

    // Push failures alone: a completed run, with the failures listed.
    engine.pushFailures = oneRefused;
    scheduler->runNow();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes.back().failed);
    EXPECT_TRUE(outcomes.back().failure.isEmpty());
    ASSERT_EQ(outcomes.back().failures.size(), 1);
    EXPECT_EQ(outcomes.back().failures.first().table(), u"patients"_s);

    // A failing pull: failed, with the push failures of that run only.
    engine.pushFailures = {};
    engine.failNext = true;
    scheduler->runNow();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes.back().failed);
    EXPECT_FALSE(outcomes.back().failure.isEmpty());
    EXPECT_TRUE(outcomes.back().failures.isEmpty());

    // No engine to be had (the database does not open): a failed run, and the next one goes.
    engine.unavailable = true;
    scheduler->runNow();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes.back().failed);
    EXPECT_FALSE(running());
    engine.unavailable = false;
    scheduler->runNow();
    EXPECT_FALSE(outcomes.back().failed);
    EXPECT_EQ(engine.started, 3);

    // Signed out: a request returns at once and starts nothing, nor does reconnection.
    profile.reset();
    const int startedBefore = runsStarted;
    EXPECT_TRUE(scheduler->runNow().isReady());
    setOnline(true);
    // Four outcomes but three engine starts: the run without an engine failed before reaching one,
    // and the signed-out request produced no outcome.
    EXPECT_EQ(engine.started, 3);
    EXPECT_EQ(runsStarted, startedBefore);
    EXPECT_EQ(outcomes.size(), 4u);
}

// The answer has three values: true when the backend replied, even with an error such as status
// 500, false when no reply came, and none when the failure arose on the device and says nothing
// about the connection.
TEST_F(SyncSchedulerTest, TellsAfterEachRunWhetherTheBackendAnswered)
{
    start(false);
    struct Case
    {
        const char *what;
        std::exception_ptr failure;
        std::optional<bool> answered; ///< none: nothing is told
    };
    const Case cases[] = {
        { "a completed run", nullptr, true },
        { "no answer, as the remote services map it",
            std::make_exception_ptr(AppException::fromSupabase(BackendFailure::network(
                BackendFailure::NetworkKind::ConnectionRefused, u"Connection refused"_s))),
            false },
        { "no answer, unmapped",
            std::make_exception_ptr(BackendFailure::network(BackendFailure::NetworkKind::Timeout, u"late"_s)),
            false },
        { "a refusal is an answer",
            std::make_exception_ptr(
                AppException::fromSupabase(BackendFailure::rest(u"boom"_s, u"XX000"_s, 500))),
            true },
        { "a failure of the device tells nothing", std::make_exception_ptr(std::runtime_error("disk")),
            std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.failWith = c.failure;
        scheduler->runNow();
        ASSERT_FALSE(outcomes.empty());
        EXPECT_EQ(outcomes.back().failed, bool(c.failure));
        EXPECT_EQ(outcomes.back().answered, c.answered);
    }
}

// The engine records the same push failure in all three runs; only the number of rows still
// pending afterwards changes, and that decides whether the failure is listed.
TEST_F(SyncSchedulerTest, FailuresOfRowsThatHaveSyncedSinceAreNotReported)
{
    start(false);
    engine.pushFailures
        = { { u"patients"_s, u"Unable to connect. Please check your internet connection."_s } };

    // The row failed, then the same run's pull brought it: nothing waits, nothing is listed.
    engine.pendingAfterRun = 0;
    scheduler->runNow();
    ASSERT_FALSE(outcomes.empty());
    EXPECT_TRUE(outcomes.back().failures.isEmpty());

    // Still waiting after the run: listed.
    engine.pendingAfterRun = 1;
    scheduler->runNow();
    EXPECT_EQ(outcomes.back().failures.size(), 1);

    // An engine without a count keeps what the run recorded.
    engine.pendingAfterRun.reset();
    scheduler->runNow();
    EXPECT_EQ(outcomes.back().failures.size(), 1);
}

} // namespace
} // namespace tovira
