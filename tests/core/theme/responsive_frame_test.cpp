/*
 * Checks the logic behind the application frame without loading any QML. FrameNavigation is given
 * a role, a width and a path, and is asked which entries it offers, whether the bottom bar shows
 * and which selections lead to a navigation. StatusBarModel is given a version, a pending count, a
 * profile name or a clock, and its finished texts are compared. Expected values sit in tables, so
 * a change of rule means a change of row.
 */
#include "core/theme/frame_navigation.h"
#include "core/theme/status_bar_model.h"
#include "quick_fixture.h"
#include "support/fake_clock.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Reduces the entries to their labels. The lists are compared in order, so moving an entry fails a
// test just as removing one does.
QStringList labelsOf(const QList<AppNavItem> &items)
{
    QStringList labels;
    for (const auto &item : items)
        labels.append(item.label);
    return labels;
}

QStringList labelsOf(const QList<BottomNavDestination> &destinations)
{
    QStringList labels;
    for (const auto &destination : destinations)
        labels.append(destination.label);
    return labels;
}

TEST(FrameNavigation, EntriesFollowTheRole)
{
    struct Case
    {
        // Having no role is a case of its own and is expected to give the same entries as admin.
        std::optional<UserRole> role;
        QStringList sidebar;
        bool analyticsCard;
        QStringList bottom;
    };
    const QStringList all { u"New Patient"_s, u"Search Patient"_s, u"Medicines"_s, u"Doctors"_s,
        u"Expenses"_s, u"Dispense"_s, u"Appointments"_s, u"Lab Reports"_s, u"Billing"_s, u"Reports"_s,
        u"Settings"_s, u"Notifications"_s };
    const QStringList allBottom { u"Dashboard"_s, u"Patients"_s, u"Reports"_s, u"Settings"_s };
    // For receptionist and doctor the bottom bar differs from the full one only by the missing
    // Reports.
    const QStringList staffBottom { u"Dashboard"_s, u"Patients"_s, u"Settings"_s };
    const Case cases[] {
        { UserRole::receptionist,
            { u"New Patient"_s, u"Search Patient"_s, u"Dispense"_s, u"Appointments"_s, u"Lab Reports"_s,
                u"Billing"_s, u"Settings"_s, u"Notifications"_s },
            false, staffBottom },
        { UserRole::doctor,
            { u"New Patient"_s, u"Search Patient"_s, u"Medicines"_s, u"Appointments"_s, u"Lab Reports"_s,
                u"Settings"_s, u"Notifications"_s },
            false, staffBottom },
        { UserRole::admin, all, true, allBottom },
        { std::nullopt, all, true, allBottom },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role ? UserRoleX::name(*c.role).toStdString() : std::string("no role"));
        // The entry lists come from static functions that take the role; the analytics card is
        // read from an instance, so it also covers setRole().
        EXPECT_EQ(labelsOf(FrameNavigation::sidebarEntries(c.role)), c.sidebar);
        EXPECT_EQ(labelsOf(FrameNavigation::bottomDestinations(c.role)), c.bottom);
        FrameNavigation nav;
        nav.setRole(c.role);
        EXPECT_EQ(nav.showAnalyticsCard(), c.analyticsCard);
    }
}

TEST(FrameNavigation, BottomNavigationOnlyOnPrimaryPagesBelow900)
{
    struct Case
    {
        qreal width;
        QString path;
        bool wide;
        bool bottomNav;
    };
    // The limit belongs to the wide side: 900 is wide and 899 is not. Below it the path must equal
    // a primary page exactly, so "/patients/p1" shows no bottom bar, and neither does
    // "/dashboard/" with its trailing slash.
    const Case cases[] {
        { 900, u"/dashboard"_s, true, false },
        { 899, u"/dashboard"_s, false, true },
        { 600, u"/settings"_s, false, true },
        { 600, u"/patients/register"_s, false, false },
        { 600, u"/patients/p1"_s, false, false },
        { 600, u"/dashboard/"_s, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " at " + std::to_string(int(c.width)));
        FrameNavigation nav;
        nav.setWidth(c.width);
        nav.setCurrentPath(c.path);
        EXPECT_EQ(nav.wide(), c.wide);
        EXPECT_EQ(nav.showBottomNav(), c.bottomNav);
    }
}

TEST(FrameNavigation, SelectionIsExactAndTheCurrentDestinationDoesNothing)
{
    FrameNavigation nav;
    nav.setRole(UserRole::admin);
    nav.setCurrentPath(u"/patients/p1"_s);
    // Reads the entries through the property system as a list of maps, with `selected` as a key in
    // each.
    for (const QVariant &entry : nav.property("sidebarEntries").toList())
        EXPECT_FALSE(entry.toMap().value(u"selected"_s).toBool()) << "no entry on a patient page";

    nav.setCurrentPath(u"/settings"_s);
    // The spy is attached after the path is set, so it counts only what the selections emit.
    // Choosing the page already shown emits nothing; another one emits its path.
    QSignalSpy navigate(&nav, &FrameNavigation::navigate);
    nav.selectBottomDestination(u"/settings"_s);
    EXPECT_EQ(navigate.count(), 0);
    nav.selectBottomDestination(u"/dashboard"_s);
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate.at(0).at(0).toString(), u"/dashboard"_s);
}

TEST(StatusBarModel, Texts)
{
    // The build part from "+" on is cut off, and an empty version gives an empty text, not a bare
    // "Version".
    EXPECT_EQ(StatusBarModel::versionLabel(u"1.2.8+11"_s), u"Version 1.2.8"_s);
    EXPECT_EQ(StatusBarModel::versionLabel(u"2.0.0"_s), u"Version 2.0.0"_s);
    EXPECT_EQ(StatusBarModel::versionLabel(QString()), QString());
    // The hour is written without padding, minutes and seconds with it, and two spaces part date
    // and time: 15:04:05 becomes "3:04:05 PM".
    EXPECT_EQ(StatusBarModel::formatClock(QDateTime(QDate(2026, 1, 5), QTime(15, 4, 5))),
        u"Monday, 5 Jan 2026  3:04:05 PM"_s);

    StatusBarModel bar;
    EXPECT_EQ(bar.sessionText(), QString()) << "nobody signed in";
    const struct
    {
        int pending;
        QString text;
    } counts[] { { -1, u"Data Status: Saved"_s }, { 0, u"Data Status: Saved"_s }, { 3, u"Syncing…"_s } };
    // A negative count reads like zero, as saved; the count itself never appears in the text.
    for (const auto &c : counts) {
        bar.setPendingChanges(c.pending);
        EXPECT_EQ(bar.dataStatusText(), c.text) << c.pending;
    }
    bar.setSignedIn(true);
    bar.setProfileName(u"Sara Khan"_s);
    EXPECT_EQ(bar.sessionText(), u"Active Session: Sara Khan"_s);
}

TEST(StatusBarModel, ClockFollowsTheInjectedTime)
{
    // Declared before the model that is given it, so it is destroyed after it.
    test::FakeClock clock(DateTime::fromLocal(QDate(2026, 3, 1), QTime(9, 0, 0)));
    StatusBarModel bar(clock);
    EXPECT_EQ(bar.clockText(), u"Sunday, 1 Mar 2026  9:00:00 AM"_s);
    clock.set(DateTime::fromLocal(QDate(2026, 3, 1), QTime(9, 0, 1)));
    QSignalSpy ticked(&bar, &StatusBarModel::clockChanged);
    // wait() runs the event loop until the model signals, for at most patienceMs, so the new
    // second is read only after a tick.
    EXPECT_TRUE(ticked.wait(test::patienceMs));
    EXPECT_EQ(bar.clockText(), u"Sunday, 1 Mar 2026  9:00:01 AM"_s);
}

} // namespace
} // namespace tovira
