/*
 * Checks how the sync state becomes an icon, a colour, a badge and the dialog's texts. The two
 * mapping functions are called directly with plain inputs, mostly from tables of cases, with no
 * window or container needed. The last test goes through the view model, which takes the same
 * inputs, signals the change and offers the results to the page.
 */
#include "features/sync/components/sync_status_view_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const QList<SyncError> oneFailure { { u"patients"_s, u"You don't have access to this record."_s } };

// The rules are tried in this order: a run in progress, listed failures, no connection or no
// answer from the backend, pending changes, all synced. For example, idle and offline with 3
// pending and one failure meets the failure rule before the offline one, so it gives the red
// error_outline with badge 3.
TEST(SyncStatusLook, FirstMatchingRuleDecidesIconColourAndBadge)
{
    struct Case
    {
        const char *name;
        // Filled in the order phase, online, pending count, failures, backend answered. Rows with
        // four values leave the last one at its default.
        SyncStatusInputs in;
        QString icon;
        // Compared with alpha included, so each value needs its leading FF.
        QRgb colour;
        QString badge; // empty: no badge
        // Follows the failures and not the badge: a failure with nothing pending has no badge, yet
        // this is true.
        bool badgeAlert;
    };
    const Case cases[] = {
        { "syncing beats offline and failures", { SyncPhase::syncing, false, 2, oneFailure }, u"sync"_s,
            0xFF6C5CE7, u"2"_s, true },
        { "syncing with nothing pending", { SyncPhase::syncing, true, 0, {} }, u"sync"_s, 0xFF6C5CE7, {},
            false },
        { "failures while offline", { SyncPhase::idle, false, 3, oneFailure }, u"error_outline"_s, 0xFFF44336,
            u"3"_s, true },
        { "failures after an error phase", { SyncPhase::error, true, 0, oneFailure }, u"error_outline"_s,
            0xFFF44336, {}, true },
        { "offline, nothing pending", { SyncPhase::idle, false, 0, {} }, u"cloud_off"_s, 0xFF9E9E9E, {},
            false },
        { "offline, pending", { SyncPhase::error, false, 4, {} }, u"cloud_off"_s, 0xFF9E9E9E, u"4"_s, false },
        { "online, synced", { SyncPhase::idle, true, 0, {} }, u"cloud_done"_s, 0xFF4CAF50, {}, false },
        { "unknown connectivity counts as online", { SyncPhase::idle, std::nullopt, 0, {} }, u"cloud_done"_s,
            0xFF4CAF50, {}, false },
        { "online, one pending", { SyncPhase::idle, true, 1, {} }, u"cloud_upload"_s, 0xFFFF9800, u"1"_s,
            false },
        { "unknown connectivity, pending", { SyncPhase::idle, std::nullopt, 12, {} }, u"cloud_upload"_s,
            0xFFFF9800, u"12"_s, false },
        { "network up, backend gave no answer", { SyncPhase::error, true, 2, {}, false }, u"cloud_off"_s,
            0xFF9E9E9E, u"2"_s, false },
        { "no answer, failures listed", { SyncPhase::error, true, 1, oneFailure, false }, u"error_outline"_s,
            0xFFF44336, u"1"_s, true },
        { "network up, backend answered", { SyncPhase::idle, true, 0, {}, true }, u"cloud_done"_s, 0xFF4CAF50,
            {}, false },
    };
    for (const Case &c : cases) {
        // All rows share the same checks, so the name is what tells which row failed.
        SCOPED_TRACE(c.name);
        const SyncStatusLook look = syncStatusLook(c.in);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.color.rgba(), c.colour);
        EXPECT_EQ(look.badgeVisible, !c.badge.isEmpty());
        EXPECT_EQ(look.badgeText, c.badge);
        EXPECT_EQ(look.badgeAlert, c.badgeAlert);
    }
}

TEST(SyncStatusTexts, CountsChangesAndFailedRecordsWithTheirPlurals)
{
    // One set of inputs is altered step by step, and each block keeps what the earlier ones set.
    // The last block therefore still has a pending count of 0.
    SyncStatusInputs in;
    in.online = true;
    in.pendingCount = 1;
    SyncStatusTexts texts = syncStatusTexts(in);
    EXPECT_EQ(texts.connection, u"Online"_s);
    EXPECT_EQ(texts.pending, u"1 change waiting to sync."_s);
    EXPECT_TRUE(texts.failedHeading.isEmpty());
    EXPECT_TRUE(texts.failedLines.isEmpty());
    EXPECT_TRUE(texts.canSyncNow);

    in.pendingCount = 3;
    EXPECT_EQ(syncStatusTexts(in).pending, u"3 changes waiting to sync."_s);

    // Zero has a sentence of its own instead of a count. Being offline is what turns Sync Now off
    // here; the failure does not.
    in.pendingCount = 0;
    in.online = false;
    in.failedItems = oneFailure;
    texts = syncStatusTexts(in);
    EXPECT_EQ(texts.connection, u"Offline — changes will sync once reconnected"_s);
    EXPECT_EQ(texts.pending, u"Everything is synced."_s);
    EXPECT_EQ(texts.failedHeading, u"1 record failed to sync last attempt:"_s);
    EXPECT_EQ(texts.failedLines, QStringList { u"• patients: You don't have access to this record."_s });
    EXPECT_FALSE(texts.canSyncNow);

    // Appended after the patients entry, and the lines keep that order, so this one is found at
    // index 1.
    in.failedItems.append(
        { u"lab_report_files"_s, u"Unable to connect. Please check your internet connection."_s });
    in.online = std::nullopt;
    texts = syncStatusTexts(in);
    EXPECT_EQ(texts.failedHeading, u"2 records failed to sync last attempt:"_s);
    EXPECT_EQ(texts.failedLines.size(), 2);
    EXPECT_EQ(texts.failedLines.at(1),
        u"• lab_report_files: Unable to connect. Please check your internet connection."_s);
    EXPECT_TRUE(texts.canSyncNow) << "unknown connectivity counts as online";
}

TEST(SyncStatusTexts, TheConnectionLineFollowsWhetherTheBackendAnswered)
{
    // Connectivity is judged first: when it is false, the line says offline and Sync Now is off,
    // whatever the backend did. Otherwise a backend that did not answer changes the line but
    // leaves Sync Now on.
    struct Case
    {
        std::optional<bool> online;
        std::optional<bool> answered;
        QString connection;
        bool canSyncNow;
    };
    const QString offline = u"Offline — changes will sync once reconnected"_s;
    const QString unreachable = u"Unable to connect. Please check your internet connection."_s;
    const Case cases[] = {
        { true, std::nullopt, u"Online"_s, true },
        { true, true, u"Online"_s, true },
        // The network is up, the server is not: a run may find it back, so Sync Now stays.
        { true, false, unreachable, true },
        { std::nullopt, false, unreachable, true },
        { false, false, offline, false },
        { false, true, offline, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.connection.toStdString());
        SyncStatusInputs in;
        in.online = c.online;
        in.backendAnswered = c.answered;
        const SyncStatusTexts texts = syncStatusTexts(in);
        EXPECT_EQ(texts.connection, c.connection);
        EXPECT_EQ(texts.canSyncNow, c.canSyncNow);
    }
}

TEST(SyncStatusViewModel, PublishesTheLookOfItsInputs)
{
    SyncStatusViewModel model;
    EXPECT_EQ(model.icon(), u"cloud_done"_s) << "a fresh start: idle, online, nothing pending";
    // Attached after the first check, so it counts only what setInputs causes.
    QSignalSpy changed(&model, &SyncStatusViewModel::changed);
    // Icon, badge text and badge colour all change here, yet one signal stands for the whole
    // update.
    model.setInputs({ SyncPhase::idle, true, 2, oneFailure });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.icon(), u"error_outline"_s);
    EXPECT_EQ(model.badgeText(), u"2"_s);
    EXPECT_EQ(model.badgeColor().rgba(), 0xFFF44336) << "a red badge after failures";
    // The same count without the failure: the badge stays and only loses its red.
    model.setInputs({ SyncPhase::idle, true, 2, {} });
    EXPECT_NE(model.badgeColor().rgba(), 0xFFF44336);
    // The map is a copy, so a dialog that holds it is not touched by later inputs.
    const QVariantMap texts = model.dialogTexts();
    EXPECT_EQ(texts.value(u"pending"_s).toString(), u"2 changes waiting to sync."_s);
    EXPECT_EQ(texts.value(u"canSyncNow"_s).toBool(), true);
}

} // namespace
} // namespace tovira
