/*
 * Loads the sync status indicator in a window and checks its icon, badge and dialog as the
 * providers change. SyncContainer fixes connectivity and the pending count and swaps in a
 * controller that counts runs. The list of failures stays settable, so a test can change it while
 * the dialog is open. Values reach the indicator through its container property, while the dialog
 * keeps those it had at the tap until it is opened again.
 */
#include "core/theme/quick_fixture.h"
#include "features/sync/components/sync_status_view_model.h"
#include "features/sync/providers/sync_providers.h"
#include "support/test_support.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// A container whose sync providers hold fixed values, with a controller that only counts
/// the runs it is asked for.
struct SyncContainer
{
    SyncContainer(bool online, qint64 pending)
    {
        container.overrideWithValue(isOnlineProvider, AsyncValue<bool>::data(online));
        container.overrideWithValue(pendingChangesCountProvider, AsyncValue<qint64>::data(pending));
        container.overrideFactory(syncControllerProvider, [this](Ref &) {
            SyncScheduler::Hooks hooks;
            // A signed-in profile is needed for a run to start at all; without one a request
            // returns at once and runs would stay 0.
            hooks.profile = [] {
                UserProfile::Fields fields;
                fields.id = u"u1"_s;
                fields.clinicId = u"c1"_s;
                return std::optional(UserProfile(fields));
            };
            hooks.engine = [this] {
                // The run has nothing to wait for and QCoro starts tasks eagerly, so runs has gone
                // up by the time the request returns. The second function reports no failures.
                return SyncEngine { [this](QString, QString) -> QCoro::Task<void> {
                                       ++runs;
                                       co_return;
                                   },
                    [] { return QList<SyncError> {}; } };
            };
            // No hooks are given to the notifier, so a run here publishes no failures and a list
            // set by a test outlives Sync Now.
            return makeStateHolder<SyncStateNotifier>(
                std::make_shared<SyncScheduler>(std::move(hooks), nullptr));
        });
    }

    ProviderContainer container;
    int runs = 0;
};

class SyncStatusIndicatorTest : public ::testing::Test
{
protected:
    // Gives null when the QML does not load or the item is not found. The container is set only
    // after loading; without one, the indicator keeps the look of a fresh start.
    QQuickItem *load(QObject *container = nullptr)
    {
        window = quick.load(u"SyncStatusIndicator { objectName: \"indicator\" }"_s, 800, 600);
        if (!window)
            return nullptr;
        auto *indicator = quick.find("indicator");
        if (indicator && container)
            indicator->setProperty("container", QVariant::fromValue(container));
        quick.settle();
        return indicator;
    }

    // Declared before the QML fixture, so it is built first and is already there when the loading
    // might warn.
    test::MessageCollector messages;
    test::QuickFixture quick;
    QQuickWindow *window = nullptr;
};

TEST_F(SyncStatusIndicatorTest, LoadsWithoutWarningsAndShowsTheFreshStartLook)
{
    QQuickItem *indicator = load();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(quick.findItem("syncStatusIcon")->property("name").toString(), u"cloud_done"_s);
    EXPECT_FALSE(quick.findItem("syncStatusBadge")->isVisible());
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

TEST_F(SyncStatusIndicatorTest, FollowsTheContainerAndItsDialogKeepsTheValuesOfTheTap)
{
    SyncContainer sync(true, 3);
    QQuickItem *indicator = load(&sync.container);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(quick.findItem("syncStatusIcon")->property("name").toString(), u"cloud_upload"_s);
    EXPECT_TRUE(quick.findItem("syncStatusBadge")->isVisible());
    EXPECT_EQ(quick.findItem("syncStatusBadge")->property("text").toString(), u"3"_s);

    quick.click(indicator);
    quick.settle();
    auto *dialog = indicator->findChild<QObject *>(u"syncStatusDialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("visible").toBool());
    auto text = [&](const char *name) { return quick.findItem(name)->property("text").toString(); };
    EXPECT_EQ(text("syncStatusConnection"), u"Online"_s);
    EXPECT_EQ(text("syncStatusPending"), u"3 changes waiting to sync."_s);
    EXPECT_FALSE(quick.findItem("syncStatusFailedHeading")->isVisible());

    // A later change does not reach the open dialog.
    sync.container.read(lastSyncErrorsProvider)->set({ { u"visits"_s, u"refused"_s } });
    quick.settle();
    // The icon proves that the failure reached the indicator, so the heading still being hidden
    // comes from the dialog keeping its own values.
    EXPECT_EQ(quick.findItem("syncStatusIcon")->property("name").toString(), u"error_outline"_s);
    EXPECT_FALSE(quick.findItem("syncStatusFailedHeading")->isVisible());

    QQuickItem *syncNow = quick.findItem("syncStatusSyncNow");
    ASSERT_TRUE(syncNow->isEnabled());
    quick.click(syncNow);
    // Checked without a wait, since the counting run ends within the click; the dialog's closing
    // is waited for.
    EXPECT_EQ(sync.runs, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 20000));

    // Opened again, it lists the failed record in red.
    quick.click(indicator);
    quick.settle();
    // The texts are taken anew at this second tap. The run in between did not clear the list, so
    // its one record gives the singular heading.
    EXPECT_EQ(text("syncStatusFailedHeading"), u"1 record failed to sync last attempt:"_s);
    EXPECT_TRUE(quick.findItem("syncStatusFailedHeading")->isVisible());
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

TEST_F(SyncStatusIndicatorTest, OfflineTheDialogOffersNoSyncNow)
{
    SyncContainer sync(false, 0);
    QQuickItem *indicator = load(&sync.container);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(quick.findItem("syncStatusIcon")->property("name").toString(), u"cloud_off"_s);
    EXPECT_FALSE(quick.findItem("syncStatusBadge")->isVisible());
    quick.click(indicator);
    quick.settle();
    EXPECT_EQ(quick.findItem("syncStatusConnection")->property("text").toString(),
        u"Offline — changes will sync once reconnected"_s);
    // The pending line depends on the count alone: 0 reads as synced even while offline.
    EXPECT_EQ(quick.findItem("syncStatusPending")->property("text").toString(), u"Everything is synced."_s);
    EXPECT_FALSE(quick.findItem("syncStatusSyncNow")->isEnabled());
    quick.click(quick.findItem("syncStatusClose"));
    quick.settle();
    // Neither opening nor closing the dialog may ask for a run.
    EXPECT_EQ(sync.runs, 0);
}

} // namespace
} // namespace tovira
