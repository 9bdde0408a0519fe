/*
 * Checks the date picker's model without any user interface, against a clock fixed on a chosen
 * day. The model counts months from 0 while QDate counts them from 1, so month 5 in its calls is
 * June. The tests cover clamping into the allowed range, paging by month, picking one day or a
 * start and an end, jumping by year, and the layout of the month grid.
 */
#include "core/theme/date_picker_model.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tovira;

namespace {

/// A clock standing at noon of the day.
struct FixedToday : test::FakeClock
{
    // Noon lies far from both ends of the day, so an hour's shift in local time leaves the date
    // unchanged.
    explicit FixedToday(QDate day)
        : test::FakeClock(DateTime::localMidnight(day).addSecs(12 * 3600))
    {
    }
};

} // namespace

TEST(DatePickerModel, InitialDayIsMovedIntoTheRange)
{
    const FixedToday today(QDate(2026, 6, 15));
    const QDate first(1900, 1, 1), last(2026, 6, 15);
    struct Case
    {
        const char *name;
        QDate initial;
        QDate expected;
    };
    const Case cases[] = {
        { "inside", QDate(2000, 1, 1), QDate(2000, 1, 1) },
        { "before first", QDate(1850, 3, 3), first },
        { "after last", QDate(2030, 1, 1), last },
        { "on first", first, first },
        { "missing means today", QDate(), QDate(2026, 6, 15) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The month on show follows the clamped day, not the requested one: 1850-03-03 opens on
        // January 1900, which is month 0.
        const DatePickerModel model(first, last, c.initial, today);
        EXPECT_EQ(model.selectedDate(), c.expected);
        EXPECT_EQ(model.displayedYear(), c.expected.year());
        EXPECT_EQ(model.displayedMonth(), c.expected.month() - 1);
    }
}

TEST(DatePickerModel, MonthsAndPicksStayWithinTheRange)
{
    const FixedToday today(QDate(2026, 6, 15));
    // The range covers parts of two months, May 20 to June 10, and the picker opens on the later
    // one.
    DatePickerModel model(QDate(2026, 5, 20), QDate(2026, 6, 10), QDate(2026, 6, 1), today);
    EXPECT_TRUE(model.canGoPrevious());
    EXPECT_FALSE(model.canGoNext());
    // June is the last month with an allowed day, so this call changes nothing.
    model.nextMonth();
    EXPECT_EQ(model.displayedMonth(), 5);
    model.previousMonth();
    EXPECT_EQ(model.displayedMonth(), 4);
    EXPECT_FALSE(model.canGoPrevious());
    model.previousMonth();
    EXPECT_EQ(model.displayedMonth(), 4);

    // The first day itself is allowed and the day before it is not. June 11 is one past the last
    // day.
    EXPECT_FALSE(model.isSelectable(2026, 4, 19));
    EXPECT_TRUE(model.isSelectable(2026, 4, 20));
    EXPECT_FALSE(model.isSelectable(2026, 5, 11));
    // A pick outside the range is ignored and the earlier selection stays.
    model.select(2026, 5, 11);
    EXPECT_EQ(model.selectedDate(), QDate(2026, 6, 1));
    model.select(2026, 4, 25);
    EXPECT_EQ(model.selectedDate(), QDate(2026, 5, 25));
    EXPECT_EQ(model.selectionText(), QStringLiteral("Mon, May 25, 2026"));
}

TEST(DatePickerModel, RangeIsPickedStartThenEnd)
{
    const FixedToday today(QDate(2026, 6, 15));
    // Passing no range puts the model in range mode with nothing picked, and it cannot be accepted
    // yet. It still shows June, the month of both today and the last day.
    DatePickerModel model(QDate(2023, 1, 1), QDate(2026, 6, 15), std::nullopt, today);
    EXPECT_TRUE(model.rangeMode());
    EXPECT_FALSE(model.canAccept());
    EXPECT_EQ(model.displayedMonth(), 5);

    // The first pick makes a range of one day, with the start equal to the end.
    model.select(2026, 5, 10);
    ASSERT_TRUE(model.selectedRange());
    EXPECT_EQ(*model.selectedRange(), (DateRange { QDate(2026, 6, 10), QDate(2026, 6, 10) }));
    // The second pick, lying after the start, becomes the end.
    model.select(2026, 5, 12);
    EXPECT_EQ(*model.selectedRange(), (DateRange { QDate(2026, 6, 10), QDate(2026, 6, 12) }));
    EXPECT_TRUE(model.isInRange(2026, 5, 11));
    // A third tap starts again; a tap before the start moves the start.
    model.select(2026, 5, 5);
    model.select(2026, 5, 3);
    EXPECT_EQ(*model.selectedRange(), (DateRange { QDate(2026, 6, 3), QDate(2026, 6, 3) }));

    // A stored range whose end lies after the last day is cut at the last day.
    const DatePickerModel stored(
        QDate(2023, 1, 1), QDate(2026, 6, 15), DateRange { QDate(2026, 6, 1), QDate(2026, 6, 16) }, today);
    EXPECT_EQ(*stored.selectedRange(), (DateRange { QDate(2026, 6, 1), QDate(2026, 6, 15) }));
}

TEST(DatePickerModel, YearAndMonthChoiceReachADistantDayInTwoSteps)
{
    const FixedToday today(QDate(2026, 6, 15));
    DatePickerModel model(QDate(1900, 1, 1), QDate(2026, 6, 15), QDate(2000, 1, 1), today);
    // Both end years count: 2026 - 1900 + 1 = 127.
    EXPECT_EQ(model.years().size(), 127);
    EXPECT_EQ(model.years().constFirst().toInt(), 1900);
    EXPECT_EQ(model.years().constLast().toInt(), 2026);

    model.showYear(1960);
    EXPECT_EQ(model.displayedYear(), 1960);
    EXPECT_EQ(model.displayedMonth(), 0) << "the month on show is kept";
    model.showMonth(4);
    EXPECT_EQ(model.monthTitle(), u"May 1960");
    model.select(1960, 4, 12);
    EXPECT_EQ(model.selectedDate(), QDate(1960, 5, 12));

    // A year whose month on show lies past the last day shows the last allowed month.
    model.showMonth(11);
    // December was fine in 1960, but 2026 ends in June here, so month 11 is pulled back to 5.
    model.showYear(2026);
    EXPECT_EQ(model.displayedMonth(), 5);
    EXPECT_FALSE(model.hasAllowedDay(2026, 6));
    model.showMonth(6);
    EXPECT_EQ(model.displayedMonth(), 5) << "a month without an allowed day is not shown";
    // A year outside the range is ignored rather than moved to the nearest one: the picker stays
    // on 2026 and does not jump to 1900.
    model.showYear(1899);
    EXPECT_EQ(model.displayedYear(), 2026);
    EXPECT_EQ(DatePickerModel::shortMonthName(0), u"Jan");
}

TEST(DatePickerModel, TheFirstWeekRowStartsOnSundayWithTheFirst)
{
    const FixedToday today(QDate(2026, 6, 15));
    const struct
    {
        QDate month;
        // Empty cells before the 1st, counted from Sunday: 0 for a Sunday, 1 for a Monday, up to 6
        // for a Saturday.
        int blanks;
        int days;
    } cases[] = {
        { QDate(2026, 2, 1), 0, 28 }, // starts on a Sunday: no empty row above it
        { QDate(2026, 3, 1), 0, 31 }, { QDate(2026, 6, 1), 1, 30 }, // Monday
        { QDate(2026, 1, 1), 4, 31 }, // Thursday
        { QDate(2024, 2, 1), 4, 29 }, // leap February, Thursday
        { QDate(2025, 11, 1), 6, 30 }, // Saturday
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        // The month under test is passed as the initial day, which makes it the month on show. The
        // wide range keeps clamping out of the way.
        const DatePickerModel model(QDate(1900, 1, 1), QDate(2030, 12, 31), c.month, today);
        EXPECT_EQ(model.leadingBlanks(), c.blanks);
        EXPECT_EQ(model.daysInMonth(), c.days);
    }
}
