/*
 * Checks how the sync controller turns the outcome of a run into a phase, a published list of
 * failures and a report on whether the backend answered. The first tests build the controller by
 * hand and record what its hooks receive. The later ones read it from a provider container, where
 * being online at start or a rise in the pending count starts runs and disposal ends them. The
 * fake engine finishes a run within the call unless told to hold it, and time moves only when the
 * fake timeline is advanced.
 */
#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"
#include "features/auth/providers/auth_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "features/sync/providers/sync_state_notifier.h"
#include "platform/providers/action_notifier.h"
#include "services/sync/connectivity_service.h"
#include "services/sync/fake_sync_engine.h"
#include "services/sync/fake_timeline.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tovira {
namespace {

using test::FakeSyncEngine;
using test::FakeTimeline;
using test::signedInUser;

/// The controller over a real scheduler that only runs when asked (offline, no timer fires).
class SyncControllerTest : public ::testing::Test
{
protected:
    SyncControllerTest()
    {
        SyncScheduler::Hooks hooks;
        // Hands out the member's present value at each call, so resetting the member in a test
        // acts as signing out.
        hooks.profile = [this] { return profile; };
        hooks.engine = [this] { return engine.engine(); };
        hooks.makeTimer = timeline.factory();
        controller
            = std::make_unique<SyncStateNotifier>(std::make_shared<SyncScheduler>(std::move(hooks), nullptr),
                SyncStateNotifier::Hooks {
                    .publishErrors = [this](QList<SyncError> errors) { published.append(errors); },
                    .reportBackendAnswered = [this](bool answered) { answers.push_back(answered); },
                });
        // Connected after construction, so phases holds changes only and not the idle state at the
        // start.
        QObject::connect(controller.get(), &SyncStateNotifier::stateChanged, controller.get(),
            [this] { phases.push_back(controller->state()); });
        // Lets anything queued during construction happen now and not in the middle of a test.
        QCoreApplication::processEvents();
    }

    FakeTimeline timeline;
    FakeSyncEngine engine;
    std::optional<UserProfile> profile = signedInUser();
    std::unique_ptr<SyncStateNotifier> controller;
    std::vector<SyncPhase> phases;
    // One entry for each publication, empty lists included: the size counts publications and the
    // last entry is the list now in force.
    QList<QList<SyncError>> published;
    std::vector<bool> answers;
};

TEST_F(SyncControllerTest, PhaseAndPublishedFailuresFollowTheRunsOutcome)
{
    const QList<SyncError> oneRefused { { u"patients"_s, u"You don't have access to this record."_s } };

    // Push failures alone: idle, with the failures listed.
    engine.pushFailures = oneRefused;
    // The task is not awaited, as the fake has finished the run when the call returns.
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::idle);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.last().size(), 1);
    EXPECT_EQ(published.last().first().table(), u"patients"_s);

    // A failing pull: error, with the push failures of that run only.
    engine.pushFailures = {};
    // Holds for one run only; the run after it succeeds without a reset.
    engine.failNext = true;
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::error);
    EXPECT_EQ(controller->lastFailure().isEmpty(), false);
    // A failed run publishes as well, and its empty list replaces the failure listed by the run
    // before.
    ASSERT_EQ(published.size(), 2);
    EXPECT_TRUE(published.last().isEmpty());

    // The next run goes again and clears the phase.
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::idle);
    EXPECT_TRUE(controller->lastFailure().isEmpty());
    EXPECT_EQ(phases,
        (std::vector { SyncPhase::syncing, SyncPhase::idle, SyncPhase::syncing, SyncPhase::error,
            SyncPhase::syncing, SyncPhase::idle }));

    // No engine to be had (the database does not open): a failed run, and the next one goes.
    engine.unavailable = true;
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::error);
    EXPECT_EQ(published.size(), 4);
    engine.unavailable = false;
    controller->syncNow();
    EXPECT_EQ(controller->state(), SyncPhase::idle);
    // Five requests but four starts: the one that found no engine failed and published without
    // starting anything.
    EXPECT_EQ(engine.started, 4);

    // Signed out: a request returns at once and changes nothing.
    profile.reset();
    // Cleared so that the check below sees only what the signed-out request might cause.
    phases.clear();
    EXPECT_TRUE(controller->syncNow().isReady());
    EXPECT_EQ(engine.started, 4);
    EXPECT_TRUE(phases.empty());
    EXPECT_EQ(published.size(), 5);
}

TEST_F(SyncControllerTest, TellsWhetherTheBackendAnsweredOnlyWhenTheRunKnows)
{
    engine.failWith
        = std::make_exception_ptr(BackendFailure::network(BackendFailure::NetworkKind::Timeout, u"late"_s));
    controller->syncNow();
    engine.failWith = std::make_exception_ptr(std::runtime_error("disk"));
    controller->syncNow();
    controller->syncNow();
    // Three runs give two reports. The timeout gives false, the disk error gives none, and the
    // last run, which succeeds, gives true. Each failWith is used up by one run.
    EXPECT_EQ(answers, (std::vector { false, true })) << "a failure of the device tells nothing";
}

TEST_F(SyncControllerTest, ListedFailuresStayUntilTheCountReachesZero)
{
    engine.pushFailures
        = { { u"patients"_s, u"Unable to connect. Please check your internet connection."_s } };
    engine.pendingAfterRun = 1;
    controller->syncNow();
    ASSERT_EQ(published.last().size(), 1);
    const auto listed = published.size();
    controller->pendingCountChanged(2);
    controller->pendingCountChanged(1);
    // No value means the count is unknown, which must not be taken for zero, or the list would
    // vanish while rows still wait.
    controller->pendingCountChanged(std::nullopt);
    EXPECT_EQ(published.size(), listed) << "rows still wait";
    // Only zero clears the list, by publishing an empty one. The second zero finds nothing listed
    // and stays silent.
    controller->pendingCountChanged(0);
    ASSERT_EQ(published.size(), listed + 1);
    EXPECT_TRUE(published.last().isEmpty());
    controller->pendingCountChanged(0);
    EXPECT_EQ(published.size(), listed + 1) << "an empty list is not published again";
}

TEST_F(SyncControllerTest, AfterDisposeARunStillGoingPublishesNothing)
{
    // Holding keeps the run suspended, so the controller can be disposed in the middle of it.
    engine.hold = true;
    QCoro::Task<void> run = controller->syncNow();
    ASSERT_EQ(controller->state(), SyncPhase::syncing);
    controller->dispose();
    engine.release();
    EXPECT_TRUE(run.isReady());
    EXPECT_TRUE(published.isEmpty());
    // The run did come to its end after the release, but its outcome is no longer written, so the
    // phase stays where disposal found it.
    EXPECT_EQ(controller->state(), SyncPhase::syncing);
    EXPECT_TRUE(controller->syncNow().isReady());
    EXPECT_EQ(engine.started, 1);
}

/// A container whose scheduler runs `engine` on `timeline`, signed in and online at start.
struct SyncContainer
{
    // Only the outer providers are replaced. The scheduler and controller come from their own
    // providers, so the wiring between them is tested too.
    SyncContainer()
    {
        container.overrideWithValue(
            signedInProfileProvider, SignedInProfile([] { return std::optional(signedInUser()); }));
        container.overrideWithValue(connectivityServiceProvider,
            std::make_shared<ConnectivityService>(std::make_unique<FakeConnectivityMonitor>()));
        // Each call builds a new engine object, but both of its functions reach the same fake, so
        // started counts over all runs.
        container.overrideWithValue(syncEngineProvider, std::function<SyncEngine()>([this] {
            return SyncEngine { [this](QString clinicId, QString userId) {
                                   return engine.syncAll(clinicId, userId);
                               },
                [this] { return engine.errors; } };
        }));
        container.overrideWithValue(syncTimerFactoryProvider, timeline.factory());
    }

    // Timeline and engine come before the container, so they are destroyed after it and outlive
    // the providers that point to them.
    FakeTimeline timeline;
    FakeSyncEngine engine;
    ProviderContainer container;
};

TEST(SyncControllerProvider, MeasuresRisesFromTheCountItFoundAndPublishesTheRunsFailures)
{
    SyncContainer sync;
    sync.engine.pushFailures = { { u"visits"_s, u"refused"_s } };
    // Filled when the provider is first read, which reading the controller below does; until then
    // there is nothing to set a count through.
    std::unique_ptr<Ref> count;
    sync.container.overrideFactory(pendingChangesCountProvider, [&](Ref &ref) {
        count = std::make_unique<Ref>(ref);
        return AsyncValue<qint64>::data(5); // five changes wait when the controller starts
    });

    const std::shared_ptr<SyncStateNotifier> controller = sync.container.read(syncControllerProvider);
    QCoreApplication::processEvents();
    ASSERT_EQ(sync.engine.started, 1) << "online at start";
    EXPECT_EQ(sync.container.read(lastSyncErrorsProvider)->state().size(), 1);
    EXPECT_EQ(controller->state(), SyncPhase::idle);

    count->set(AsyncValue<qint64>::data(4)); // the run's write-backs
    sync.timeline.advance(10s);
    EXPECT_EQ(sync.engine.started, 1) << "4 after 5 is a fall";
    // A rise is measured from the latest count, not the first: 6 after 4 starts a run within 3
    // seconds, while the fall to 4 started none in 10.
    count->set(AsyncValue<qint64>::data(6));
    sync.timeline.advance(3s);
    EXPECT_EQ(sync.engine.started, 2);
    count->set(AsyncValue<qint64>::data(0));
    EXPECT_TRUE(sync.container.read(lastSyncErrorsProvider)->state().isEmpty())
        << "nothing waits: the failures listed are gone";

    // Held here so that the old scheduler can still be asked about its state once the container
    // has let go of it.
    const std::shared_ptr<SyncScheduler> scheduler = sync.container.read(syncSchedulerProvider);
    sync.container.invalidate(syncSchedulerProvider); // disposes the old scheduler and controller
    // From 0 to 9 is a rise that would start a run if the old pair were still listening.
    count->set(AsyncValue<qint64>::data(9));
    sync.timeline.advance(600s);
    EXPECT_TRUE(scheduler->isDisposed());
    EXPECT_TRUE(controller->isDisposed());
    EXPECT_EQ(sync.engine.started, 2);
}

TEST(SyncControllerProvider, TheStartUpRunWaitsForTheStartUpGate)
{
    SyncContainer sync;
    sync.container.overrideWithValue(pendingChangesCountProvider, AsyncValue<qint64>::data(0));
    // Keeps what the gate is handed, so the test decides when it opens. The QPointer turns null if
    // the context object is destroyed.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> held;
    sync.container.overrideWithValue(
        syncStartupGateProvider, SyncStartupGate([&](QObject *context, std::function<void()> action) {
            held.emplace_back(context, std::move(action));
        }));

    const std::shared_ptr<SyncStateNotifier> controller = sync.container.read(syncControllerProvider);
    QCoreApplication::processEvents();
    ASSERT_EQ(held.size(), 1u) << "online at start: the run is handed to the gate";
    EXPECT_EQ(held.front().first, sync.container.read(syncSchedulerProvider).get());
    EXPECT_EQ(sync.engine.started, 0) << "nothing runs before the gate opens";
    // Calling the kept action is what opens the gate; the run ends within this call.
    held.front().second();
    EXPECT_EQ(sync.engine.started, 1);
    EXPECT_EQ(controller->state(), SyncPhase::idle);

    // A gate that opens after the scheduler was disposed starts nothing.
    sync.container.read(syncSchedulerProvider)->dispose();
    // The same action is called once more, and the disposed scheduler has to ignore it.
    held.front().second();
    EXPECT_EQ(sync.engine.started, 1);
}

} // namespace
} // namespace tovira
