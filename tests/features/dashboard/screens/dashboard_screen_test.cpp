#include "core/theme/app_theme.h"
#include "features/auth/providers/auth_providers.h"
#include "features/visits/screens/care_screen_fixture.h"

#include "features/dashboard/screens/dashboard_view.h"
#include "features/settings/providers/clinic_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "services/local_db/pending_changes_total.h"
#include "support/rendered_tree.h"
#include "support/standin_session.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// The dashboard over a real encrypted database, with the real session holder signed in over the
/// backend stand-in and a sync controller whose runs send nothing.
class DashboardScreenTest : public test::CareScreenTest
{
protected:
    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        CareScreenTest::SetUp();
        session.bind(container, false);
        container.overrideWithValue(currentClinicProvider,
            AsyncValue<std::optional<Clinic>>::data(
                Clinic({ .id = u"clinic-a"_s, .name = u"Hill Clinic"_s })));
        container.overrideWithValue(isOnlineProvider, AsyncValue<bool>::data(true));
        container.overrideFactory(syncControllerProvider, [this](Ref &) {
            SyncScheduler::Hooks hooks;
            hooks.profile = [] { return std::optional(test::careUser()); };
            hooks.engine = [this] {
                return SyncEngine { [this](QString, QString) -> QCoro::Task<void> {
                                       ++syncRuns;
                                       co_return;
                                   },
                    [] { return QList<SyncError> {}; } };
            };
            hooks.isOnlineNow = []() -> QCoro::Task<bool> { co_return true; };
            return makeStateHolder<SyncStateNotifier>(
                std::make_shared<SyncScheduler>(std::move(hooks), nullptr));
        });
        auth = test::StandinSession::signUp(container, u"Sana Malik"_s, u"Hill Clinic"_s);
        AppServices::instance()->setAuth(auth.get());
        signOuts.emplace(auth.get(), &AuthNotifier::signOutFinished);
    }
    /// The body and its panels are made between frames after the screen: waits for the panels.
    [[nodiscard]] bool bodyMade() const
    {
        return QTest::qWaitFor([&] { return fixture->findItem("dashboardPanels") != nullptr; }, 20000);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        signOuts.reset();
        auth.reset();
        CareScreenTest::TearDown();
        session.stop();
    }

    /// Starts the sign-out and waits until it has either ended or asked about changes.
    QString logout(DashboardView &view)
    {
        QSignalSpy asked(&view, &DashboardView::unsyncedChangesFound);
        const qsizetype before = signOuts->size();
        view.confirmLogout();
        (void)QTest::qWaitFor([&] { return !asked.isEmpty() || signOuts->size() > before; }, 20000);
        return asked.isEmpty() ? QString() : asked.first().first().toString();
    }
    /// The outcome of every sign-out the holder ran: true when it signed out.
    [[nodiscard]] QList<bool> signOutResults() const
    {
        QList<bool> results;
        for (const QList<QVariant> &signal : std::as_const(*signOuts))
            results.append(signal.first().toBool());
        return results;
    }
    /// Waits for the sign-out asked for to end.
    void waitSignOut()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !signOuts->isEmpty(); }, 10000)) << "no sign-out ran";
    }

    test::StandinSession session;
    // Held here: sign-out replaces the container's holder, and this one reports how it ended.
    std::shared_ptr<AuthNotifier> auth;
    std::optional<QSignalSpy> signOuts;
    int syncRuns = 0;
};

TEST_F(DashboardScreenTest, WideLayoutLoadsWithoutWarningsAndShowsClinicGreetingAndCards)
{
    ASSERT_NE(load(u"DashboardScreen"_s), nullptr);
    ASSERT_TRUE(bodyMade());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(shown("dashboardTitle"), u"Hill Clinic"_s);
    EXPECT_EQ(shown("dashboardGreetingLine"), u"Good Afternoon, Sana Malik 👋"_s);
    EXPECT_TRUE(visible("dashboardRolePill"));
    EXPECT_TRUE(visible("dashboardSyncIndicator"));
    EXPECT_FALSE(visible("dashboardMenuButton"));
    EXPECT_FALSE(visible("dashboardWelcomeBanner"));
    (void)QTest::qWaitFor([&] { return visible("dashboardStatCards"); }, 20000);
    EXPECT_TRUE(visible("dashboardStatCards"));
    EXPECT_TRUE(visible("miniCalendar"));
    EXPECT_TRUE(visible("quickActionsList"));
}

TEST_F(DashboardScreenTest, NarrowLayoutAt899HasMenuBannerAndQuickGrid)
{
    ASSERT_TRUE(fixture->load(
        u"DashboardScreen { objectName: \"screenUnderTest\"; width: 899; height: 700 }"_s, 899, 700));
    fixture->settle();
    ASSERT_TRUE(bodyMade());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(shown("dashboardTitle"), u"Vornel Soft"_s);
    EXPECT_TRUE(visible("dashboardMenuButton"));
    EXPECT_TRUE(visible("dashboardRoleMenu"));
    EXPECT_EQ(shown("dashboardFirstName"), u"Sana 👋"_s);
    EXPECT_EQ(shown("dashboardToday"), u"Friday, 20 Mar 2026"_s);
    EXPECT_TRUE(visible("quickActionsGrid"));
    EXPECT_FALSE(visible("miniCalendar"));
    EXPECT_FALSE(visible("dashboardRolePill"));

    // The quick actions (made between frames too) stand four to a row inside their grid, none
    // over another.
    QQuickItem *grid = fixture->findItem("quickActionsGrid");
    ASSERT_NE(grid, nullptr);
    QList<QRectF> tiles;
    const auto placed = [&] {
        tiles.clear();
        for (QQuickItem *child : grid->childItems()) {
            if (child->objectName().startsWith(u"quickTile_"_s) && child->isVisible())
                tiles.append(child->mapRectToItem(grid, QRectF(0, 0, child->width(), child->height())));
        }
        return tiles.size() >= 4;
    };
    ASSERT_TRUE(QTest::qWaitFor(placed, 20000));
    fixture->settle();
    placed();
    for (const QRectF &tile : std::as_const(tiles)) {
        EXPECT_GT(tile.width(), grid->width() / 5);
        EXPECT_LE(tile.right(), grid->width() + 0.5);
    }
    for (qsizetype i = 1; i < 4; ++i)
        EXPECT_EQ(tiles.at(i).top(), tiles.first().top()) << "tile " << i << " is on the first row";
    EXPECT_EQ(
        test::RenderedTree(fixture->window(), AppTheme::iconFontFamily()).overlapProblems(), QStringList());
}

TEST_F(DashboardScreenTest, LogoutWithNothingPendingSignsOutAtOnce)
{
    DashboardView view;
    view.setContainer(&container);
    EXPECT_EQ(logout(view), QString());
    waitSignOut();
    EXPECT_EQ(signOutResults(), QList<bool> { true });
    EXPECT_FALSE(auth->signedIn());
}

TEST_F(DashboardScreenTest, PendingChangesAskFirstAndEachAnswerActsAsChosen)
{
    storedPatient();
    DashboardView view;
    view.setContainer(&container);
    EXPECT_EQ(logout(view),
        u"1 change have not reached the server yet. Logging out now permanently removes them from this device."_s);
    EXPECT_TRUE(signOuts->isEmpty());

    view.answerLogout(u"cancel"_s);
    view.answerLogout(QString());

    // The run's sign-out reads the pending changes after any a cancel or dismissal had begun,
    // so once it has answered, those would have reported their end.
    view.answerLogout(u"sync"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 20000));
    EXPECT_GE(syncRuns, 1) << "the controller was asked for a run";
    EXPECT_EQ(snack(), u"1 change are still waiting to sync."_s);
    EXPECT_TRUE(signOuts->isEmpty()) << "cancel and dismissal change nothing; still pending after the run: "
                                        "stays signed in";
    EXPECT_TRUE(auth->signedIn());

    // Only a sign-out that discards goes through with a change pending, and it takes the change.
    view.answerLogout(u"discard"_s);
    waitSignOut();
    EXPECT_EQ(signOutResults(), QList<bool> { true });
    EXPECT_FALSE(auth->signedIn());
    EXPECT_EQ(test::run(pendingChangesTotal(container.read(appDatabaseProvider))), 0)
        << "the change went with the session";
}

TEST_F(DashboardScreenTest, SignOutWithPendingChangesAsksInADialogThatDrawsItsButtonsAsWritten)
{
    storedPatient();
    ASSERT_NE(load(u"DashboardScreen"_s), nullptr);
    fixture->click(fixture->findItem("dashboardLogout"));
    // The dialog is made the first time a sign-out finds changes.
    QObject *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = fixture->find<QObject>("unsyncedChangesDialog");
            return dialog && dialog->property("opened").toBool();
        },
        20000));
    const test::RenderedTree drawn(fixture->window(), AppTheme::iconFontFamily());
    EXPECT_EQ(drawn.textProblems(), QStringList());
    QStringList buttons;
    for (const char *name : { "unsyncedCancel", "unsyncedDiscard", "unsyncedSync" })
        buttons.append(fixture->findItem(name)->property("text").toString());
    EXPECT_EQ(buttons, (QStringList { u"Cancel"_s, u"Logout & discard"_s, u"Sync now"_s }));

    fixture->click(fixture->findItem("unsyncedCancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 20000));

    // The second sign-out reads the pending changes after any the cancel had begun, so once it
    // asks again, such a sign-out would have reported its end.
    fixture->click(fixture->findItem("dashboardLogout"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 20000));
    EXPECT_TRUE(signOuts->isEmpty()) << "\"Cancel\" keeps the session";
    fixture->click(fixture->findItem("unsyncedDiscard"));
    waitSignOut();
    EXPECT_EQ(signOutResults(), QList<bool> { true }) << "signed out with the change discarded";
    EXPECT_FALSE(auth->signedIn());
}

} // namespace
} // namespace tovira
