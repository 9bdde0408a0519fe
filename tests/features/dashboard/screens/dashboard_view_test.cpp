/*
 * Checks the dashboard's texts, rules and view objects without loading a screen. Plain functions
 * are called with fixed values first. The fixture tests then fill a provider container with
 * loading, data or failure states, hand it to a view through setContainer and read back what the
 * view exposes. A fake clock standing at hour 12 on 20 March 2026 decides the greeting, the date
 * and the calendar month. The panels fixture builds on the dashboard one, so both kinds of view
 * see the same clock and figures.
 */
#include "repositories/data_access_fixture.h"

#include "core/theme/app_nav_item.h"
#include "core/theme/startup_milestones.h"
#include "features/appointments/providers/appointment_providers.h"
#include "features/billing/providers/invoice_providers.h"
#include "features/dashboard/screens/dashboard_panels_view.h"
#include "features/dashboard/screens/dashboard_view.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "features/visits/providers/visit_providers.h"

#include <QColor>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Each change of greeting is pinned from both sides: 11:59 is still morning and 12:00 is
// afternoon, 16:59 is still afternoon and 17:00 is evening. The first and last minutes of the day
// show that evening ends at midnight.
TEST(DashboardTexts, GreetingFollowsTheHour)
{
    const struct
    {
        QTime time;
        const char *greeting;
    } cases[] = { { QTime(0, 0), "Good Morning" }, { QTime(11, 59), "Good Morning" },
        { QTime(12, 0), "Good Afternoon" }, { QTime(16, 59), "Good Afternoon" },
        { QTime(17, 0), "Good Evening" }, { QTime(23, 59), "Good Evening" } };
    for (const auto &c : cases) {
        // Puts the time into the failure message, as all six cases share one expectation line.
        SCOPED_TRACE(c.time.toString().toStdString());
        EXPECT_EQ(dashboardGreeting(c.time), QString::fromUtf8(c.greeting));
    }
}

TEST(DashboardTexts, FirstNameRevenueAndChangeCounts)
{
    // Leading blanks, tabs and runs of spaces all count as separators, so the name is the first
    // word left. When no word is left, as in the next two cases, the greeting falls back to
    // "there".
    EXPECT_EQ(welcomeFirstName(u"  Ali \t  Raza  Khan "_s), u"Ali"_s);
    EXPECT_EQ(welcomeFirstName(u"   "_s), u"there"_s);
    EXPECT_EQ(welcomeFirstName(QString()), u"there"_s);
    // Amounts are shown as whole rupees, rounded rather than cut off: 12345.6 becomes 12346.
    EXPECT_EQ(dashboardRevenueText(12345.6), u"Rs 12346"_s);
    EXPECT_EQ(dashboardRevenueText(0), u"Rs 0"_s);
    // The largest amount a money column holds, and one past 64 bits: no wrap-around.
    EXPECT_EQ(dashboardRevenueText(9999999999.99), u"Rs 10000000000"_s);
    // A signed 64-bit integer ends near 9.2e18, so 1e20 comes out digit for digit only if the
    // amount isn't squeezed through one.
    EXPECT_EQ(dashboardRevenueText(1e20), u"Rs 100000000000000000000"_s);
    EXPECT_EQ(unsyncedChangesMessage(1),
        u"1 change have not reached the server yet. Logging out now permanently removes them from this device."_s);
    EXPECT_TRUE(unsyncedChangesMessage(2).startsWith(u"2 changes have not reached"_s));
    EXPECT_EQ(roleLabel(UserRole::receptionist), u"Receptionist"_s);
    // A profile without a role gives no value instead of some default role, and callers have to
    // handle that case.
    EXPECT_EQ(profileRole({}), std::nullopt);
    EXPECT_EQ(profileRole({ { u"role"_s, u"doctor"_s } }), UserRole::doctor);
}

TEST(DashboardPanelRules, CalendarStockAndQuickActions)
{
    // The result is the number of empty cells before the 1st in a week that starts on Sunday. Only
    // the month of the date counts: 14 February gives 0 because the 1st is a Sunday, and 30 June
    // gives 1 because 1 June is a Monday.
    EXPECT_EQ(calendarLeadingBlanks(QDate(2026, 2, 14)), 0) << "February 2026 begins on a Sunday";
    EXPECT_EQ(calendarLeadingBlanks(QDate(2026, 8, 20)), 6) << "August 2026 begins on a Saturday";
    EXPECT_EQ(calendarLeadingBlanks(QDate(2026, 3, 1)), 0);
    EXPECT_EQ(calendarLeadingBlanks(QDate(2026, 6, 30)), 1);

    auto medicine = [](qint64 stock, std::optional<qint64> threshold) {
        return Medicine({ .id = u"m"_s,
            .medicineName = u"Panadol"_s,
            .stockQuantity = stock,
            .lowStockThreshold = threshold });
    };
    // The threshold itself already counts as low: 10 of 10 is low and 11 is good. A medicine with
    // no threshold is never reported here, even with a stock of 0.
    EXPECT_EQ(stockStatus(medicine(10, 10)), u"low_stock"_s);
    EXPECT_EQ(stockStatus(medicine(11, 10)), u"good"_s);
    EXPECT_EQ(stockStatus(medicine(0, std::nullopt)), u"good"_s);

    // Reduces the actions to their paths, in order. An entry holding some other type would convert
    // to a default AppNavItem, so it would show up as a wrong path rather than be skipped.
    auto paths = [](std::optional<UserRole> role) {
        QStringList result;
        for (const QVariant &entry : wideQuickActions(role))
            result.append(entry.value<AppNavItem>().path);
        return result;
    };
    EXPECT_EQ(paths(UserRole::doctor),
        (QStringList { u"/appointments"_s, u"/patients/register"_s, u"/medicines"_s }));
    // Without a role five actions are offered, against three for a doctor, so an unknown role does
    // not shrink the list.
    EXPECT_EQ(paths(std::nullopt).size(), 5);
    EXPECT_EQ(paths(UserRole::admin).last(), u"/reports"_s);
}

// Builds the patient's id and name from the appointment's id, so "late" belongs to "p-late", named
// "Patient late".
Appointment appointment(const QString &id, const DateTime &at, const QString &status = u"scheduled"_s)
{
    return Appointment({ .id = id,
        .patientId = u"p-"_s + id,
        .patientName = u"Patient "_s + id,
        .scheduledAt = at,
        .status = status });
}

TEST(DashboardPanelRules, TodayKeepsEveryStatusOfTheLocalDayInTimeOrder)
{
    const DateTime now = test::at(20, 12);
    // The list is out of time order on purpose, so the result proves sorting as well as filtering.
    // The day includes its own midnight and excludes the next one: 00:00 on the 20th stays, while
    // 23:59 on the 19th and 00:00 on the 21st drop out.
    const QList<Appointment> all { appointment(
                                       u"late"_s, DateTime::fromLocal(QDate(2026, 3, 20), QTime(23, 59))),
        appointment(u"yesterday"_s, DateTime::fromLocal(QDate(2026, 3, 19), QTime(23, 59))),
        appointment(u"cancelled"_s, DateTime::fromLocal(QDate(2026, 3, 20), QTime(10, 0)), u"cancelled"_s),
        appointment(u"tomorrow"_s, DateTime::localMidnight(QDate(2026, 3, 21))),
        appointment(u"midnight"_s, DateTime::localMidnight(QDate(2026, 3, 20))) };
    QStringList ids;
    for (const Appointment &a : appointmentsOfDay(all, now))
        ids.append(a->id);
    EXPECT_EQ(ids, (QStringList { u"midnight"_s, u"cancelled"_s, u"late"_s }));
}

/// A container whose figures are set by the test.
class DashboardViewTest : public ::testing::Test
{
protected:
    // The figures are given different states, so that a card showing another card's state is
    // noticed. Tests may override a provider again before they attach a view.
    void SetUp() override
    {
        container.overrideWithValue(clockProvider, static_cast<const Clock *>(&clock));
        container.overrideWithValue(currentClinicProvider, AsyncValue<std::optional<Clinic>>::loading());
        container.overrideWithValue(dashboardStatsProvider,
            AsyncValue<OrderedCounts>::data({ { u"totalPatients"_s, 42 }, { u"newPatientsToday"_s, 3 } }));
        container.overrideWithValue(todayVisitsCountProvider, AsyncValue<qint64>::loading());
        container.overrideWithValue(lowStockCountProvider, AsyncValue<qint64>::data(3));
        container.overrideWithValue(todayRevenueProvider,
            AsyncValue<double>::failure(std::make_exception_ptr(std::runtime_error("disk"))));
        container.overrideWithValue(todayAppointmentsCountProvider, AsyncValue<qint64>::data(7));
        container.overrideWithValue(pendingChangesCountProvider, AsyncValue<qint64>::data(0));
    }
    // Declared before the container, and so destroyed after it, because the container is given a
    // pointer to this clock.
    test::FakeClock clock { test::at(20, 12) };

    // Flattens each card to "label=value", so one list comparison covers the order, the labels and
    // the figures.
    [[nodiscard]] static QStringList values(const DashboardView &view)
    {
        QStringList result;
        for (const QVariant &card : view.statCards())
            result.append(
                card.toMap().value(u"label"_s).toString() + u'=' + card.toMap().value(u"value"_s).toString());
        return result;
    }

    ProviderContainer container;
};

// One slow or failing figure marks only its own card: the visits still loading show "…", the
// failed revenue shows "—", and the other four keep their numbers.
TEST_F(DashboardViewTest, StatCardsShowEachFigureOrItsOwnLoadingOrFailureMark)
{
    DashboardView view;
    view.setContainer(&container);
    EXPECT_EQ(values(view),
        (QStringList { u"Total Patients=42"_s, u"New Today=3"_s, u"Today's Visits=…"_s, u"Low Stock=3"_s,
            u"Today's Revenue=—"_s, u"Appointments=7"_s }));
    // With the clinic still loading there is no name to show, so the title and the drawer use
    // fixed texts.
    EXPECT_EQ(view.appBarTitle(), u"Dashboard"_s);
    EXPECT_EQ(view.drawerClinicName(), u"Tovira"_s);
    EXPECT_EQ(view.syncPillText(), u"Everything synced"_s);

    // Changes the errors after the view is attached: the alert count has to follow at once, 3 + 2
    // = 5, and drop back to 3 when the list is emptied.
    container.read(lastSyncErrorsProvider)
        ->set({ SyncError(u"patients"_s, u"x"_s), SyncError(u"visits"_s, u"y"_s) });
    EXPECT_EQ(view.alertCount(), 5) << "three low-stock medicines and two failed items";
    container.read(lastSyncErrorsProvider)->set({});
    EXPECT_EQ(view.alertCount(), 3);
}

TEST_F(DashboardViewTest, WhileTheFirstFrameIsPendingTheCardsLoadAndTheFiguresComeAfterIt)
{
    // The hold has to be in place before the views get their container, or they could start
    // reading straight away. The milestones are a single shared instance, so the mark further down
    // also ends the hold for tests that run later in this process.
    StartupMilestones::instance()->holdUntilFirstFrame(60'000);
    DashboardView view;
    DashboardPanelsView panels;
    view.setContainer(&container);
    panels.setContainer(&container);
    // Gives work already queued a chance to run, so the checks below show that the reads are
    // waiting for the frame and not merely for the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.statsLoading()) << "no provider is read before the first frame";
    EXPECT_TRUE(view.statCards().isEmpty());
    EXPECT_FALSE(view.figuresShown());
    EXPECT_TRUE(panels.today().loading);

    StartupMilestones::instance()->markFirstFrame();
    EXPECT_TRUE(view.statsLoading()) << "the reads start in a later turn, not inside the frame's signal";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.statsLoading(); }, 20000));
    EXPECT_EQ(values(view).first(), u"Total Patients=42"_s);
    EXPECT_FALSE(view.figuresShown()) << "today's visits still load";
}

TEST_F(DashboardViewTest, StatsFailureReplacesAllCardsAndProfileDrivesNamesAndEntries)
{
    // Replaces the figures set in SetUp. This provider feeds the card list as a whole, so its
    // failure leaves no cards and one message that ends with the exception's own text.
    container.overrideWithValue(dashboardStatsProvider,
        AsyncValue<OrderedCounts>::failure(std::make_exception_ptr(std::runtime_error("no table"))));
    container.overrideWithValue(pendingChangesCountProvider, AsyncValue<qint64>::data(4));
    DashboardView view;
    view.setContainer(&container);
    EXPECT_TRUE(view.statCards().isEmpty());
    EXPECT_EQ(view.statsError(), u"Failed to load stats: no table"_s);
    EXPECT_EQ(view.syncPillText(), u"4 pending sync"_s);

    EXPECT_FALSE(view.signedIn());
    EXPECT_EQ(view.navEntries().size(), 12) << "no profile: every entry";
    EXPECT_EQ(view.firstNameLine(), u"there 👋"_s);
    // The name has a leading and a double space: the greeting line keeps it exactly as stored,
    // while the first-name line reduces it to "Hina". The role cuts the twelve entries to the
    // eight listed below.
    view.setProfile({ { u"fullName"_s, u" Hina  Aslam"_s }, { u"role"_s, u"receptionist"_s } });
    EXPECT_EQ(view.roleText(), u"Receptionist"_s);
    EXPECT_EQ(view.greetingLine(), u"Good Afternoon,  Hina  Aslam 👋"_s);
    EXPECT_EQ(view.firstNameLine(), u"Hina 👋"_s);
    EXPECT_EQ(view.todayText(), u"Friday, 20 Mar 2026"_s);
    QStringList labels;
    for (const QVariant &entry : view.navEntries())
        labels.append(entry.value<AppNavItem>().label);
    EXPECT_EQ(labels,
        (QStringList { u"New Patient"_s, u"Search Patient"_s, u"Dispense"_s, u"Appointments"_s,
            u"Lab Reports"_s, u"Billing"_s, u"Settings"_s, u"Notifications"_s }));
}

// Adds the panels' own sources: an empty week of appointments, a failed patient list and medicines
// still loading. The trend and the visit types have no default here, so a test sets them with
// trend() and visits() before attaching its view.
class DashboardPanelsViewTest : public DashboardViewTest
{
protected:
    void SetUp() override
    {
        DashboardViewTest::SetUp();
        container.overrideWithValue(comingWeekAppointmentsProvider, AsyncValue<QList<Appointment>>::data({}));
        container.overrideWithValue(recentPatientsProvider,
            AsyncValue<QList<Patient>>::failure(std::make_exception_ptr(std::runtime_error("x"))));
        container.overrideWithValue(trackedMedicinesProvider, AsyncValue<QList<Medicine>>::loading());
    }
    // Day i falls on 7 March plus i, so 14 counts end on the clock's today, the 20th. More than 25
    // counts would run past 31 March and make invalid dates.
    void trend(QList<qint64> counts)
    {
        QList<std::pair<DateTime, qint64>> days;
        for (int i = 0; i < counts.size(); ++i)
            days.append({ DateTime::localMidnight(QDate(2026, 3, 7 + i)), counts.at(i) });
        container.overrideWithValue(
            appointmentsTrendProvider, AsyncValue<QList<std::pair<DateTime, qint64>>>::data(days));
    }
    void visits(const OrderedCounts &counts)
    {
        container.overrideWithValue(visitTypeCountsProvider, AsyncValue<OrderedCounts>::data(counts));
    }
};

// Loaded data that is all zero yields no rows and is not marked as loading, which keeps "nothing
// to draw" apart from "not there yet". The other panels keep their own states beside it.
TEST_F(DashboardPanelsViewTest, AllZeroTrendAndVisitsShowNothingToDraw)
{
    trend(QList<qint64>(14, 0));
    visits({ { u"OPD"_s, 0 } });
    DashboardPanelsView view;
    view.setContainer(&container);
    EXPECT_FALSE(view.trend().loading);
    EXPECT_TRUE(view.trend().rows.isEmpty());
    EXPECT_TRUE(view.donut().rows.isEmpty());
    EXPECT_EQ(view.recent().failure, u"Failed to load patients."_s);
    EXPECT_TRUE(view.stock().loading);
    EXPECT_TRUE(view.today().rows.isEmpty());
}

TEST_F(DashboardPanelsViewTest, OneAppointmentTwoDaysAgoRaisesTheAxisToTwoAndSixTypesReuseTheFirstColour)
{
    QList<qint64> counts(14, 0);
    // Index 11 is 7 + 11 = 18 March, two days before the clock's day.
    counts[11] = 1;
    trend(counts);
    visits({ { u"OPD"_s, 4 }, { u"Follow-up"_s, 1 }, { u"Emergency"_s, 1 }, { u"Unspecified"_s, 2 },
        { u"Consult"_s, 1 }, { u"Review"_s, 3 } });
    DashboardPanelsView view;
    view.setContainer(&container);
    ASSERT_EQ(view.trend().rows.size(), 14);
    EXPECT_EQ(view.trend().rows.at(11).toMap().value(u"count"_s).toInt(), 1);
    // The largest count is 1, yet the axis goes up to 2.
    EXPECT_EQ(view.trendMax(), 2);
    const QVariantList sections = view.donut().rows;
    ASSERT_EQ(sections.size(), 6);
    EXPECT_EQ(sections.at(0).toMap().value(u"type"_s).toString(), u"OPD"_s);
    // Index 5 is the sixth type, the one that takes a colour already used.
    EXPECT_EQ(sections.at(5).toMap().value(u"color"_s).value<QColor>(), QColor(0xFF6C5CE7u));
    EXPECT_EQ(sections.at(1).toMap().value(u"color"_s).value<QColor>(), QColor(0xFF3B82F6u));
    // The calendar values come from the clock's date: March 2026 has 31 days and begins on a
    // Sunday, hence no blanks.
    EXPECT_EQ(view.monthTitle(), u"March 2026"_s);
    EXPECT_EQ(view.leadingBlanks(), 0);
    EXPECT_EQ(view.daysInMonth(), 31);
    EXPECT_EQ(view.todayDay(), 20);
}

} // namespace
} // namespace tovira
