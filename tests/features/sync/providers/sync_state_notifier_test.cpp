#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"
#include "features/auth/providers/auth_providers.h"
#include "features/sync/providers/fake_timeline.h"
#include "features/sync/providers/sync_providers.h"
#include "features/sync/providers/sync_state_notifier.h"
#include "platform/providers/action_notifier.h"
#include "services/sync/connectivity_service.h"

#include <QCoroSignal>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tovira {
namespace {

using test::FakeTimeline;

/// A synchronisation run the test controls: while `hold` is set each run waits for its own
/// release; it records the push failures it was given and fails when told to.
class FakeEngine
{
public:
    QCoro::Task<void> syncAll(QString clinicId, QString userId)
    {
        const int ticket = ++started;
        calls.append(clinicId + u'/' + userId);
        errors = pushFailures;
        while (hold && released < ticket)
            co_await qCoro(&gate, &QObject::objectNameChanged);
        ++finished;
        if (failNext) {
            failNext = false;
            throw std::runtime_error("pull failed");
        }
        if (failWith)
            std::rethrow_exception(std::exchange(failWith, nullptr));
    }

    void release()
    {
        ++released;
        gate.setObjectName(QString::number(released));
        QCoreApplication::processEvents();
    }

    int started = 0;
    int finished = 0;
    int released = 0;
    bool hold = false;
    bool failNext = false;
    /// The next run fails with this.
    std::exception_ptr failWith;
    /// What the pending count reads after a run; none: the engine offers no count.
    std::optional<qint64> pendingAfterRun;
    QList<SyncError> pushFailures;
    QList<SyncError> errors;
    QStringList calls;
    QObject gate;
};

UserProfile signedIn()
{
    UserProfile::Fields fields;
    fields.id = u"user-1"_s;
    fields.clinicId = u"clinic-1"_s;
    return UserProfile(fields);
}

class SyncControllerTest : public ::testing::Test
{
protected:
    /// A controller on the fake timeline; `online` is what the platform reports at start.
    SyncStateNotifier &start(bool online)
    {
        monitor->setKinds({ online ? ConnectivityKind::wifi : ConnectivityKind::none });
        SyncStateNotifier::Hooks hooks;
        hooks.profile = [this] { return profile; };
        hooks.engine = [this] {
            if (engineUnavailable)
                throw std::runtime_error("the local database does not open");
            SyncStateNotifier::Engine run { [this](QString clinicId, QString userId) {
                                               return engine.syncAll(clinicId, userId);
                                           },
                [this] { return engine.errors; } };
            if (engine.pendingAfterRun)
                run.pendingCount = [this]() -> QCoro::Task<qint64> { co_return *engine.pendingAfterRun; };
            return run;
        };
        hooks.publishErrors = [this](QList<SyncError> errors) { published.append(errors); };
        hooks.reportBackendAnswered = [this](bool answered) { answers.push_back(answered); };
        hooks.isOnlineNow = [this] { return connectivity.isOnlineNow(); };
        hooks.makeTimer = timeline.factory();
        controller = std::make_unique<SyncStateNotifier>(std::move(hooks), &connectivity);
        QObject::connect(controller.get(), &SyncStateNotifier::stateChanged, controller.get(),
            [this] { phases.push_back(controller->state()); });
        // The start-up check runs from the event loop, after the constructor.
        QCoreApplication::processEvents();
        return *controller;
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

    FakeConnectivityMonitor *monitor = new FakeConnectivityMonitor({ ConnectivityKind::none });
    ConnectivityService connectivity { std::unique_ptr<ConnectivityMonitor>(monitor) };
    FakeTimeline timeline;
    FakeEngine engine;
    std::optional<UserProfile> profile = signedIn();
    bool engineUnavailable = false;
    std::unique_ptr<SyncStateNotifier> controller;
    std::vector<SyncPhase> phases;
    QList<QList<SyncError>> published;
    std::vector<bool> answers;
};

TEST_F(SyncControllerTest, OnlineAtStartRunsOnceAsSoonAsTheAnswerArrivesThenEvery300Seconds)
{
    start(true);
    EXPECT_EQ(engine.started, 1);
    EXPECT_EQ(engine.calls, QStringList { u"clinic-1/user-1"_s });
    EXPECT_EQ(phases, (std::vector { SyncPhase::syncing, SyncPhase::idle }));
    EXPECT_EQ(published.size(), 1);

    timeline.advance(299'999ms);
    EXPECT_EQ(engine.started, 1);
    timeline.advance(1ms);
    EXPECT_EQ(engine.started, 2);
    timeline.advance(600s);
    EXPECT_EQ(engine.started, 4);
}

TEST_F(SyncControllerTest, OfflineAtStartNothingRunsUntilTheFirstChangeToOnline)
{
    start(false);
    timeline.advance(900s); // three ticks of the periodic timer
    controller->pendingCountChanged(1);
    controller->pendingCountChanged(2);
    timeline.advance(10s);
    EXPECT_EQ(engine.started, 0) << "neither ticks nor new changes run while offline";
    EXPECT_TRUE(phases.empty());

    setOnline(true);
    EXPECT_EQ(engine.started, 1) << "reconnection runs at once";
    setOnline(true, true);
    EXPECT_EQ(engine.started, 1) << "a repeated online notice starts nothing";

    timeline.advance(290s); // the tick at 1200 s
    EXPECT_EQ(engine.started, 2);

    setOnline(false);
    timeline.advance(300s);
    EXPECT_EQ(engine.started, 2);
    setOnline(true);
    EXPECT_EQ(engine.started, 3);
}

TEST_F(SyncControllerTest, FiveSavesOneSecondApartGiveOneRunThreeSecondsAfterTheLast)
{
    start(true);
    ASSERT_EQ(engine.started, 1); // the start-up run
    for (qint64 count = 1; count <= 5; ++count) {
        timeline.advance(1s);
        controller->pendingCountChanged(count);
    }
    const auto fifthSave = timeline.now();
    timeline.advance(2999ms);
    EXPECT_EQ(engine.started, 1);
    timeline.advance(1ms);
    EXPECT_EQ(engine.started, 2);
    EXPECT_EQ(timeline.now() - fifthSave, 3s);

    // The run's own write-backs lower the count: nothing more is scheduled.
    for (qint64 count = 4; count >= 0; --count)
        controller->pendingCountChanged(count);
    controller->pendingCountChanged(0);
    timeline.advance(60s);
    EXPECT_EQ(engine.started, 2);
}

TEST_F(SyncControllerTest, OnlyARiseOfTheCountFromItsLastKnownNumberSchedules)
{
    start(false);
    setOnline(true);
    ASSERT_EQ(engine.started, 1);

    struct Step
    {
        const char *what;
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
        controller->pendingCountChanged(step.count, step.failed);
        timeline.advance(3s);
        expected += step.runs ? 1 : 0;
        EXPECT_EQ(engine.started, expected);
    }

    // A controller that starts listening while 7 changes are pending takes 7 as the last count.
    controller.reset();
    start(true);
    const int afterStart = engine.started;
    controller->seedPendingCount(7);
    controller->pendingCountChanged(6);
    timeline.advance(5s);
    EXPECT_EQ(engine.started, afterStart) << "6 after 7 is a fall, not a rise from 0";
}

TEST_F(SyncControllerTest, ThreeRequestsDuringARunGiveExactlyOneRerun)
{
    start(false);
    engine.hold = true;
    QCoro::Task<void> first = controller->syncNow();
    EXPECT_FALSE(first.isReady());
    EXPECT_EQ(controller->state(), SyncPhase::syncing);
    for (int i = 0; i < 3; ++i) {
        QCoro::Task<void> request = controller->syncNow();
        EXPECT_TRUE(request.isReady()) << "a request during a run completes at once";
    }
    EXPECT_EQ(engine.started, 1);

    engine.release();
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(engine.started, 2) << "the rerun starts as soon as the run ends";
    EXPECT_EQ(controller->state(), SyncPhase::syncing);

    engine.release();
    timeline.advance(10s);
    EXPECT_EQ(engine.started, 2);
    EXPECT_EQ(controller->state(), SyncPhase::idle);
    EXPECT_EQ(published.size(), 2);
}

TEST_F(SyncControllerTest, AfterDisposeNothingRunsNotEvenAMarkedRerun)
{
    start(true);
    ASSERT_EQ(engine.started, 1);
    engine.hold = true;
    engine.released = 1; // the start-up run is not held back
    QCoro::Task<void> run = controller->syncNow();
    controller->syncNow(); // marks a rerun
    controller->pendingCountChanged(3);
    ASSERT_EQ(engine.started, 2);
    const std::size_t publishedBefore = published.size();

    controller->dispose();
    engine.release();
    EXPECT_TRUE(run.isReady());
    timeline.advance(900s);
    setOnline(false);
    setOnline(true);
    controller->pendingCountChanged(9);
    timeline.advance(10s);
    EXPECT_TRUE(controller->syncNow().isReady());
    EXPECT_EQ(engine.started, 2);
    EXPECT_EQ(published.size(), publishedBefore) << "a run ending after dispose publishes nothing";
}

TEST_F(SyncControllerTest, PhaseAndPublishedFailuresFollowTheRunsOutcome)
{
    start(false);
    const QList<SyncError> oneRefused { { u"patients"_s, u"You don't have access to this record."_s } };

    // Push failures alone: idle, with the failures listed.
    engine.pushFailures = oneRefused;
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::idle);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.last().size(), 1);
    EXPECT_EQ(published.last().first().table(), u"patients"_s);

    // A failing pull: error, with the push failures of that run only.
    engine.pushFailures = {};
    engine.failNext = true;
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::error);
    ASSERT_EQ(published.size(), 2);
    EXPECT_TRUE(published.last().isEmpty());

    // The next run goes again and clears the phase.
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::idle);
    EXPECT_EQ(phases,
        (std::vector { SyncPhase::syncing, SyncPhase::idle, SyncPhase::syncing, SyncPhase::error,
            SyncPhase::syncing, SyncPhase::idle }));

    // No engine to be had (the database does not open): a failed run, and the next one goes.
    engineUnavailable = true;
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::error);
    EXPECT_EQ(published.size(), 4);
    engineUnavailable = false;
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::idle);
    EXPECT_EQ(engine.started, 4);

    // Signed out: a request returns at once and changes nothing.
    profile.reset();
    phases.clear();
    EXPECT_TRUE(controller->syncNow().isReady());
    setOnline(true);
    EXPECT_EQ(engine.started, 4);
    EXPECT_TRUE(phases.empty());
    EXPECT_EQ(published.size(), 5);
}

TEST_F(SyncControllerTest, TellsAfterEachRunWhetherTheBackendAnswered)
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
        answers.clear();
        engine.failWith = c.failure;
        controller->syncNow();
        EXPECT_EQ(controller->state(), c.failure ? SyncPhase::error : SyncPhase::idle);
        EXPECT_EQ(answers, c.answered ? std::vector { *c.answered } : std::vector<bool> {});
    }
}

TEST_F(SyncControllerTest, FailuresOfRowsThatHaveSyncedSinceAreNotListed)
{
    start(false);
    engine.pushFailures
        = { { u"patients"_s, u"Unable to connect. Please check your internet connection."_s } };

    // The row failed, then the same run's pull brought it: nothing waits, nothing is listed.
    engine.pendingAfterRun = 0;
    controller->syncNow();
    ASSERT_FALSE(published.isEmpty());
    EXPECT_TRUE(published.last().isEmpty());

    // Still waiting after the run: listed, until the count reaches 0.
    engine.pendingAfterRun = 1;
    controller->syncNow();
    ASSERT_EQ(published.last().size(), 1);
    const auto listed = published.size();
    controller->pendingCountChanged(2);
    controller->pendingCountChanged(1);
    EXPECT_EQ(published.size(), listed) << "rows still wait";
    controller->pendingCountChanged(0);
    ASSERT_EQ(published.size(), listed + 1);
    EXPECT_TRUE(published.last().isEmpty());
    controller->pendingCountChanged(0);
    EXPECT_EQ(published.size(), listed + 1) << "an empty list is not published again";

    // An engine without a count keeps what the run recorded.
    engine.pendingAfterRun.reset();
    controller->syncNow();
    EXPECT_EQ(published.last().size(), 1);
}

TEST(SyncControllerProvider, MeasuresRisesFromTheCountItFoundAndPublishesTheRunsFailures)
{
    FakeTimeline timeline;
    FakeEngine engine;
    engine.pushFailures = { { u"visits"_s, u"refused"_s } };
    std::unique_ptr<Ref> count;
    ProviderContainer container;
    container.overrideWithValue(
        signedInProfileProvider, SignedInProfile([] { return std::optional(signedIn()); }));
    container.overrideWithValue(connectivityServiceProvider,
        std::make_shared<ConnectivityService>(std::make_unique<FakeConnectivityMonitor>()));
    container.overrideFactory(pendingChangesCountProvider, [&](Ref &ref) {
        count = std::make_unique<Ref>(ref);
        return AsyncValue<qint64>::data(5); // five changes wait when the controller starts
    });
    container.overrideWithValue(syncEngineProvider, std::function<SyncStateNotifier::Engine()>([&] {
        return SyncStateNotifier::Engine { [&](QString clinicId, QString userId) {
                                              return engine.syncAll(clinicId, userId);
                                          },
            [&] { return engine.errors; } };
    }));
    container.overrideWithValue(syncTimerFactoryProvider, timeline.factory());

    const std::shared_ptr<SyncStateNotifier> controller = container.read(syncControllerProvider);
    QCoreApplication::processEvents();
    ASSERT_EQ(engine.started, 1) << "online at start";
    EXPECT_EQ(container.read(lastSyncErrorsProvider)->state().size(), 1);
    EXPECT_EQ(controller->state(), SyncPhase::idle);

    count->set(AsyncValue<qint64>::data(4)); // the run's write-backs
    timeline.advance(10s);
    EXPECT_EQ(engine.started, 1) << "4 after 5 is a fall";
    count->set(AsyncValue<qint64>::data(6));
    timeline.advance(3s);
    EXPECT_EQ(engine.started, 2);

    container.invalidate(syncControllerProvider); // disposes the old controller
    count->set(AsyncValue<qint64>::data(9));
    timeline.advance(600s);
    EXPECT_TRUE(controller->isDisposed());
    EXPECT_EQ(engine.started, 2);
}

TEST(SyncControllerProvider, TheStartUpRunWaitsForTheStartUpGate)
{
    FakeTimeline timeline;
    FakeEngine engine;
    ProviderContainer container;
    container.overrideWithValue(
        signedInProfileProvider, SignedInProfile([] { return std::optional(signedIn()); }));
    container.overrideWithValue(connectivityServiceProvider,
        std::make_shared<ConnectivityService>(std::make_unique<FakeConnectivityMonitor>()));
    container.overrideWithValue(pendingChangesCountProvider, AsyncValue<qint64>::data(0));
    container.overrideWithValue(syncEngineProvider, std::function<SyncStateNotifier::Engine()>([&] {
        return SyncStateNotifier::Engine { [&](QString clinicId, QString userId) {
                                              return engine.syncAll(clinicId, userId);
                                          },
            [&] { return engine.errors; } };
    }));
    container.overrideWithValue(syncTimerFactoryProvider, timeline.factory());
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> held;
    container.overrideWithValue(
        syncStartupGateProvider, SyncStartupGate([&](QObject *context, std::function<void()> action) {
            held.emplace_back(context, std::move(action));
        }));

    const std::shared_ptr<SyncStateNotifier> controller = container.read(syncControllerProvider);
    QCoreApplication::processEvents();
    ASSERT_EQ(held.size(), 1u) << "online at start: the run is handed to the gate";
    EXPECT_EQ(held.front().first, controller.get());
    EXPECT_EQ(engine.started, 0) << "nothing runs before the gate opens";
    held.front().second();
    EXPECT_EQ(engine.started, 1);

    // A gate that opens after the controller was disposed starts nothing.
    container.read(syncControllerProvider)->dispose();
    held.front().second();
    EXPECT_EQ(engine.started, 1);
}

} // namespace
} // namespace tovira
