/*
 * Checks how appointments, follow-ups, low stock and sync state are sorted into the today,
 * upcoming and alert feeds, and that the screen's tabs count them. The feed tests call
 * notificationFeeds() with plain inputs and a fixed time, so they need no database or real clock.
 * The last test loads the screen and changes a provider under it to see the tab follow.
 */
#include "features/auth/providers/auth_providers.h"
#include "features/visits/screens/care_screen_fixture.h"

#include "features/notifications/screens/notifications_view.h"
#include "features/sync/providers/sync_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Friday 20 March 2026, noon.
const DateTime now = test::at(20, 12);

// The name also serves as id and patient id, so a distinct name is enough to keep appointments
// apart.
Appointment appointment(const QString &name, const DateTime &at, const QString &status = u"scheduled"_s)
{
    return Appointment(
        { .id = name, .patientId = name, .patientName = name, .scheduledAt = at, .status = status });
}

FollowUpWithPatient followUp(const QString &name, const DateTime &due)
{
    FollowUpWithPatient item;
    item.patientName = name;
    item.visit.followUpDate = due;
    return item;
}

QStringList titles(const QList<FeedItem> &items)
{
    QStringList result;
    for (const FeedItem &item : items)
        result.append(item.title);
    return result;
}

// A local time in March 2026, the month of `now`, so day(20) is the start of today and day(21) its
// end.
DateTime day(int d, int hour = 0, int minute = 0)
{
    return DateTime::fromLocal(QDate(2026, 3, d), QTime(hour, minute));
}

// Today runs from 20 March 00:00 up to, but not including, 21 March 00:00; upcoming goes on from
// there and ends before 27 March 00:00. So 23:59 is today, midnight is upcoming, and the 27th is
// in neither. A follow-up before today becomes an alert instead.
TEST(NotificationFeeds, DayBoundsDecideTodayUpcomingAndNeither)
{
    NotificationInputs inputs;
    inputs.appointments = { appointment(u"Late"_s, day(20, 23, 59)), appointment(u"Midnight"_s, day(21)),
        appointment(u"WeekEnd"_s, day(27)), appointment(u"Cancelled"_s, day(20, 15), u"cancelled"_s) };
    inputs.followUps = { followUp(u"Today"_s, day(20)), followUp(u"Yesterday"_s, day(19)),
        followUp(u"Old"_s, day(20).addSecs(-31 * 86400)) };
    const NotificationFeeds feeds = notificationFeeds(inputs, now);
    // A cancelled appointment stays listed and carries its status. Within today the appointments
    // keep the order they were given in, 23:59 before 15:00 here, and follow-ups come after them.
    EXPECT_EQ(titles(feeds.today),
        (QStringList { u"Appointment — Late"_s, u"Appointment — Cancelled"_s, u"Follow-up due — Today"_s }));
    EXPECT_EQ(feeds.today.at(0).subtitle, u"11:59 PM"_s);
    EXPECT_EQ(feeds.today.at(1).status, u"cancelled"_s);
    EXPECT_EQ(feeds.today.at(2).subtitle, u"Today"_s);
    EXPECT_EQ(feeds.today.at(2).status, std::nullopt);
    EXPECT_EQ(titles(feeds.upcoming), QStringList { u"Appointment — Midnight"_s })
        << "start of today + 7 days is out";
    EXPECT_EQ(feeds.upcoming.at(0).subtitle, u"Sat 21 Mar, 12:00 AM"_s);
    ASSERT_EQ(feeds.alerts.size(), 2)
        << "the follow-up 31 days back is overdue too when the provider gives it";
    EXPECT_EQ(feeds.alerts.at(0).title, u"Overdue follow-up — Yesterday"_s);
    EXPECT_EQ(feeds.alerts.at(0).subtitle, u"Was due 19 Mar"_s);
}

// The name decides before the date: Ali on the 26th precedes Zara on the 24th. Bilal comes last,
// though his name and date both lie between theirs, because follow-ups are placed after all
// appointments.
TEST(NotificationFeeds, UpcomingSortsAppointmentsByNameBeforeFollowUps)
{
    NotificationInputs inputs;
    inputs.appointments = { appointment(u"Zara"_s, day(24, 10)), appointment(u"Ali"_s, day(26, 9)) };
    inputs.followUps = { followUp(u"Bilal"_s, day(25)) };
    const NotificationFeeds feeds = notificationFeeds(inputs, now);
    EXPECT_EQ(titles(feeds.upcoming),
        (QStringList { u"Appointment — Ali"_s, u"Appointment — Zara"_s, u"Follow-up due — Bilal"_s }));
    ASSERT_EQ(feeds.upcoming.size(), 3);
    EXPECT_EQ(feeds.upcoming.at(2).subtitle, u"Wed 25 Mar"_s);
}

// Each low medicine has its own alert, while failed and pending records are summed up in one alert
// each: 2 + 1 + 1 = 4, in that order. Without a unit the text is just "4 remaining".
TEST(NotificationFeeds, StockAndSyncAlerts)
{
    NotificationInputs inputs;
    inputs.lowStock
        = { Medicine({ .id = u"a"_s, .medicineName = u"Panadol"_s, .stockQuantity = 4, .unit = u"strips"_s }),
              Medicine({ .id = u"b"_s, .medicineName = u"Brufen"_s, .stockQuantity = 4 }) };
    inputs.failedItems = 2;
    inputs.pending = 5;
    const NotificationFeeds feeds = notificationFeeds(inputs, now);
    ASSERT_EQ(feeds.alerts.size(), 4);
    EXPECT_EQ(feeds.alerts.at(0).subtitle, u"4 strips remaining"_s);
    EXPECT_EQ(feeds.alerts.at(1).subtitle, u"4 remaining"_s);
    EXPECT_EQ(feeds.alerts.at(2).title, u"2 record(s) failed to sync"_s);
    EXPECT_EQ(feeds.alerts.at(3).title, u"5 change(s) waiting to sync"_s);
    EXPECT_EQ(feeds.alerts.at(3).subtitle, u"Will sync automatically once online"_s);

    // Zero counts give no alert at all, not one that says 0.
    const NotificationFeeds none = notificationFeeds({}, now);
    EXPECT_TRUE(none.today.isEmpty() && none.upcoming.isEmpty() && none.alerts.isEmpty());
}

// Adds nothing to the care screen fixture; it gives these tests a suite name of their own.
class NotificationsScreenTest : public test::CareScreenTest
{
};

TEST_F(NotificationsScreenTest, LoadsWithoutWarningsWithEmptyTabsThenCountsAnAlert)
{
    // Pins the pending count to zero before the screen loads, so that waiting changes cannot add
    // an alert to the expected "Alerts (0)".
    container.overrideWithValue(pendingChangesCountProvider, AsyncValue<qint64>::data(0));
    ASSERT_NE(load(u"NotificationsScreen"_s), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown("tabToday").isEmpty(); }, 20000));
    EXPECT_EQ(shown("tabToday"), u"Today (0)"_s);
    EXPECT_EQ(shown("tabUpcoming"), u"Upcoming (0)"_s);
    EXPECT_EQ(shown("tabAlerts"), u"Alerts (0)"_s);
    // Set while the screen is open, so the new count shows that the tab follows the provider
    // without a reload.
    container.read(lastSyncErrorsProvider)->set({ SyncError(u"patients"_s, u"x"_s) });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("tabAlerts") == u"Alerts (1)"_s; }, 20000))
        << shown("tabAlerts").toStdString();
    // Checked last so that warnings raised by the update are caught as well as those from loading.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace
} // namespace tovira
