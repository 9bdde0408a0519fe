/*
 * Checks when the application's root starts a sync: after a sign-in and after a restored session,
 * but not after a profile edit, a sign-out or while the start-up is held. A call of start()
 * replaces the root, container and counter, so a count covers one run of the application, while
 * the session carries the stored sign-in over to the next. Counts are read after settled() or a
 * turn of the event loop, as a request may still be queued before that. The last test needs no
 * backend: it feeds a fake monitor to the connectivity service and asks the restore's online
 * check.
 */
#include "core/theme/startup_milestones.h"
#include "features/auth/providers/auth_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "main/clinic_app.h"
#include "routes/app_router.h"
#include "services/local_db/app_database_provider.h"
#include "services/sync/connectivity_service.h"
#include "support/standin_session.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// The counter comes by value, so the coroutine's frame holds its own share of it and the count can
// be written even if the hook that started the run is gone.
QCoro::Task<void> countRun(std::shared_ptr<int> runs)
{
    ++*runs;
    co_return;
}

/// The root over a real session against the stand-in; the sync controller's engine only
/// counts the runs it is asked for.
class ClinicAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
    }

    void TearDown() override
    {
        stop();
        session.stop();
    }

    /// A fresh run: a new backend client over the same secure store, a new container, a root.
    void start()
    {
        stop();
        ASSERT_TRUE(session.start());
        // A new counter, not a reset one: hooks of an earlier container hold the old counter, so a
        // late run of theirs can't add to this count.
        runs = std::make_shared<int>(0);
        container = session.boundContainer();
        // The override goes in before the root is made, so the root can't meet the real sync
        // controller first.
        container->overrideFactory(syncControllerProvider, [runs = runs](Ref &) {
            SyncScheduler::Hooks hooks;
            hooks.profile = [] { return std::optional<UserProfile>(UserProfile(UserProfile::Fields {})); };
            hooks.engine = [runs] {
                return SyncEngine {
                    [runs](QString, QString) { return countRun(runs); },
                    [] { return QList<SyncError>(); },
                };
            };
            // Offline, so that only the root's requests start runs.
            hooks.isOnlineNow = []() -> QCoro::Task<bool> { co_return false; };
            return std::make_shared<SyncStateNotifier>(std::make_shared<SyncScheduler>(hooks, nullptr));
        });
        root = std::make_unique<ClinicApp>(*container);
        settled();
    }

    void stop()
    {
        // The root was built on a reference to the container, so it goes first. Both resets do
        // nothing on an empty pointer, which lets start() call this on the first run and
        // TearDown() after a skipped set-up.
        root.reset();
        container.reset();
    }

    std::shared_ptr<AuthNotifier> settled()
    {
        // The events are handled after the session has settled, so that what its last change
        // queued has run too. The notifier is read from the current container on each call; one
        // kept from before start() would belong to the earlier run.
        test::StandinSession::settled(*container);
        QCoreApplication::processEvents();
        return container->read(authProvider);
    }

    test::StandinSession session;
    std::shared_ptr<int> runs;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ClinicApp> root;
};

TEST_F(ClinicAppTest, OneSyncRequestPerNewSignedInUser)
{
    const test::Account admin = session.backend->createClinic();

    start();
    EXPECT_EQ(*runs, 0) << "no session to restore";
    EXPECT_EQ(root->router()->location(), u"/login"_s);

    QCoro::waitFor(settled()->login(admin.email, admin.password, true));
    ASSERT_TRUE(settled()->signedIn()) << settled()->error().toStdString();
    EXPECT_EQ(*runs, 1) << "sign-in";
    EXPECT_EQ(root->router()->location(), u"/dashboard"_s);

    // A new run restores the stored session.
    start();
    ASSERT_TRUE(settled()->signedIn());
    // start() began a new counter at 0, so this 1 is the restore's own run and doesn't include the
    // sign-in above.
    EXPECT_EQ(*runs, 1) << "restored session";

    ASSERT_TRUE(QCoro::waitFor(settled()->updateProfile({ .darkMode = true })));
    QCoreApplication::processEvents();
    EXPECT_EQ(*runs, 1) << "same id, other fields";
    EXPECT_TRUE(root->dark());

    ASSERT_TRUE(QCoro::waitFor(settled()->logout(true)));
    settled();
    EXPECT_EQ(*runs, 1) << "sign-out";
    EXPECT_FALSE(root->dark()) << "light theme with nobody signed in";

    QCoro::waitFor(settled()->login(admin.email, admin.password, false));
    ASSERT_TRUE(settled()->signedIn());
    // One run from the restore and one from this sign-in. The id is the same as before, so the
    // second run shows that a sign-out ends the root's memory of the last synced user.
    EXPECT_EQ(*runs, 2) << "the same user signing in again";
}

TEST_F(ClinicAppTest, ASessionRestoredAtStartUpSyncsOnceTheDashboardHasItsFigures)
{
    const test::Account admin = session.backend->createClinic();
    start();
    QCoro::waitFor(settled()->login(admin.email, admin.password, true));
    ASSERT_TRUE(settled()->signedIn());

    StartupMilestones &milestones = *StartupMilestones::instance();
    // The hold is set before start(), because the session is restored inside it and the sync would
    // otherwise have run by the time it returns.
    milestones.holdUntilFirstFrame(60'000, 60'000);
    start();
    ASSERT_TRUE(settled()->signedIn());
    EXPECT_EQ(*runs, 0) << "restored while the start-up is held";
    milestones.markFirstFrame();
    QCoreApplication::processEvents();
    EXPECT_EQ(*runs, 0) << "the first frame alone does not let it run";
    milestones.markDashboardFigures();
    QCoreApplication::processEvents();
    EXPECT_EQ(*runs, 1);

    ASSERT_TRUE(QCoro::waitFor(settled()->logout(true)));
    QCoro::waitFor(settled()->login(admin.email, admin.password, false));
    ASSERT_TRUE(settled()->signedIn());
    EXPECT_EQ(*runs, 2) << "after the start-up a sign-in syncs at once";
}

} // namespace
} // namespace tovira

namespace tovira {
namespace {

TEST(StartUpWiring, SessionRestoreAsksTheConnectivityService)
{
    struct Case
    {
        QList<ConnectivityKind> kinds;
        bool failCheck;
        bool online;
    };
    const Case cases[] {
        { { ConnectivityKind::wifi }, false, true },
        { { ConnectivityKind::none }, false, false },
        { {}, false, false },
        // A monitor that cannot tell lets the restore try the backend, which falls back itself.
        { { ConnectivityKind::none }, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.online);
        auto monitor = std::make_unique<FakeConnectivityMonitor>(c.kinds);
        // Set while the test still owns the monitor, which moves into the service below. In the
        // last case the kind is none, which alone gives false as in the second case; the failed
        // check turns the answer to true.
        if (c.failCheck)
            monitor->failNextCheck(u"no network manager"_s);
        ProviderContainer container;
        container.overrideWithValue(
            connectivityServiceProvider, std::make_shared<ConnectivityService>(std::move(monitor)));
        const AuthRepository::OnlineCheck check = container.read(onlineCheckProvider);
        EXPECT_EQ(QCoro::waitFor(check()), c.online);
    }
}

} // namespace
} // namespace tovira
