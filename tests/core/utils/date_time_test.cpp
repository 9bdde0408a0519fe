/*
 * Checks DateTime as an instant in microseconds since the epoch plus a mark that says UTC or
 * local. The tests on the DateTimeInZone fixture run with Europe/Berlin injected through
 * LocalTimeZone, so local wall times have fixed expected instants whatever zone the machine is in.
 * Expected instants come mainly from utcUs. The SystemClock and DateTime suites at the end inject
 * no zone, as they look only at instants, marks and range errors.
 */
#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "core/utils/local_time_zone.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using tovira::Clock;
using tovira::DateTime;
using tovira::LocalTimeZone;

namespace {

// Microseconds of a UTC wall-clock text such as "2024-05-01T12:03:07.120", read by Qt so the
// expectations do not lean on the parser under test; `extraUs` adds the sub-millisecond part.
qint64 utcUs(const QString &text, qint64 extraUs = 0)
{
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    EXPECT_TRUE(dt.isValid()) << text.toStdString();
    // The text carries no zone, so Qt reads it as machine-local time. Taking over the date and
    // time fields and labelling them UTC keeps the machine's own offset out of the result.
    QDateTime utc(dt.date(), dt.time(), Qt::UTC);
    return utc.toMSecsSinceEpoch() * 1000 + extraUs;
}

class DateTimeInZone : public ::testing::Test
{
protected:
    void SetUp() override { LocalTimeZone::setForTesting(QTimeZone("Europe/Berlin")); }
    // The zone is set through a static call and would outlive the test object. GoogleTest runs
    // TearDown after a failed ASSERT too, so the next test does not inherit Berlin.
    void TearDown() override { LocalTimeZone::reset(); }
};

TEST_F(DateTimeInZone, ParsesBackendAndLocalTextsToTheMicrosecond)
{
    struct Case
    {
        QString text;
        qint64 expectedUs;
        // Expected mark: true when the text ends in Z or a numeric offset, false when it has no
        // zone.
        bool utc;
    };
    // An offset is subtracted to reach UTC: 14:03:07+05:30 is 08:33:07 and 14:03:07-0330 is
    // 17:33:07. The offset itself does not survive, as such values are simply marked UTC.
    const Case cases[] = {
        { u"2024-05-01T14:03:07.120+00:00"_s, utcUs(u"2024-05-01T14:03:07.120"_s), true },
        { u"2024-05-01T14:03:07.123456789Z"_s, utcUs(u"2024-05-01T14:03:07.123"_s, 456), true },
        // Digits past the microsecond are dropped, not rounded into the next second.
        { u"2024-05-01T14:03:07.9999995Z"_s, utcUs(u"2024-05-01T14:03:07.999"_s, 999), true },
        { u"2024-05-01T14:03:07+05:30"_s, utcUs(u"2024-05-01T08:33:07.000"_s), true },
        { u"2024-05-01T14:03:07-0330"_s, utcUs(u"2024-05-01T17:33:07.000"_s), true },
        { u"2024-05-01 14:03:07z"_s, utcUs(u"2024-05-01T14:03:07.000"_s), true },
        { u"20240501T140307Z"_s, utcUs(u"2024-05-01T14:03:07.000"_s), true },
        { u"2024-05-01T24:00:00Z"_s, utcUs(u"2024-05-02T00:00:00.000"_s), true },
        // No zone: the Berlin wall clock, summer (+2) and winter (+1).
        { u"2024-05-01T14:03:07.5"_s, utcUs(u"2024-05-01T12:03:07.500"_s), false },
        { u"2024-01-15T09:00"_s, utcUs(u"2024-01-15T08:00:00.000"_s), false },
        // A date alone is local midnight.
        { u"2024-05-01"_s, utcUs(u"2024-04-30T22:00:00.000"_s), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = DateTime::tryParse(c.text);
        // ASSERT, because the lines below dereference the optional. A failure leaves the whole
        // test, so later cases do not run.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->microsecondsSinceEpoch(), c.expectedUs);
        EXPECT_EQ(parsed->isUtc(), c.utc);
    }
}

TEST_F(DateTimeInZone, RefusesTextsThatAreNotValidDates)
{
    // Several entries are near misses of accepted forms: hour 24 passes only as 24:00:00, offset
    // minutes stop below 60, and a decimal point needs at least one digit after it.
    for (const auto &text :
        { u""_s, u"not a date"_s, u"2024-13-01"_s, u"2024-02-30"_s, u"2024-05-01T25:00:00"_s,
            u"2024-05-01T24:00:01"_s, u"2024-05-01T14:60"_s, u"2024-05-01T14:03:07+05:60"_s, u"2024-05-01T"_s,
            u"2024-5-1"_s, u" 2024-05-01"_s, u"2024-05-01T14:03:07.Z"_s }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(DateTime::tryParse(text).has_value());
    }
}

TEST_F(DateTimeInZone, TextFormsFollowTheMark)
{
    const DateTime local = DateTime::fromLocal(QDate(2024, 5, 1), QTime(14, 3, 7, 120));
    EXPECT_EQ(local.toIso8601String(), u"2024-05-01T14:03:07.120"_s);
    EXPECT_EQ(local.toUtc().toIso8601String(), u"2024-05-01T12:03:07.120Z"_s);
    EXPECT_EQ(local.toUtcIso8601String(), u"2024-05-01T12:03:07.120Z"_s);
    // Three fraction digits are enough for whole milliseconds; 456 microseconds on top of .120
    // switch the text to six digits.
    EXPECT_EQ(local.addMicroseconds(456).toIso8601String(), u"2024-05-01T14:03:07.120456"_s);

    // Shortly after local midnight the date form and the UTC form fall on different days.
    const DateTime earlyMorning = DateTime::fromLocal(QDate(2024, 5, 1), QTime(0, 30));
    EXPECT_EQ(earlyMorning.toDateString(), u"2024-05-01"_s);
    EXPECT_EQ(earlyMorning.toUtcIso8601String(), u"2024-04-30T22:30:00.000Z"_s);
    EXPECT_EQ(earlyMorning.toUtc().toDateString(), u"2024-04-30"_s);

    // Negative counts have to be split by rounding down: -1 belongs to the last second of 1969
    // with 999999 microseconds, whereas truncating towards zero would land in 1970.
    EXPECT_EQ(
        DateTime::fromMicrosecondsSinceEpoch(-1, true).toIso8601String(), u"1969-12-31T23:59:59.999999Z"_s);
    EXPECT_EQ(DateTime::fromUtc(QDate(800, 2, 3)).toIso8601String(), u"0800-02-03T00:00:00.000Z"_s);
}

TEST_F(DateTimeInZone, FullFormReadsBackToTheSameValue)
{
    // Local text names no offset, so it reads back correctly only under the same zone, and these
    // values stay clear of the repeated autumn hour, whose text fits two instants. The last value
    // is 123.456789 s before the epoch: 23:57:56.543211 UTC, written as 00:57:56.543211 in Berlin.
    for (const auto &value : { DateTime::fromLocal(QDate(2024, 7, 9), QTime(23, 59, 59, 999), 1),
             DateTime::fromUtc(QDate(2024, 12, 31), QTime(23, 0), 10),
             DateTime::fromMicrosecondsSinceEpoch(-123'456'789, false) }) {
        SCOPED_TRACE(value.toIso8601String().toStdString());
        const auto back = DateTime::tryParse(value.toIso8601String());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->microsecondsSinceEpoch(), value.microsecondsSinceEpoch());
        EXPECT_EQ(back->isUtc(), value.isUtc());
    }
}

TEST_F(DateTimeInZone, LocalWallTimesAcrossDaylightSavingChanges)
{
    // 02:30 does not exist on 31 March 2024: read with the winter offset, it shows 03:30.
    const DateTime skipped = DateTime::fromLocal(QDate(2024, 3, 31), QTime(2, 30));
    // 02:30 minus the winter hour is 01:30 UTC, which is already summer time and therefore shows
    // as 03:30.
    EXPECT_EQ(skipped.microsecondsSinceEpoch(), utcUs(u"2024-03-31T01:30:00.000"_s));
    EXPECT_EQ(skipped.time(), QTime(3, 30));

    // 02:30 happens twice on 27 October 2024: the first occurrence (summer time) is taken.
    const DateTime repeated = DateTime::fromLocal(QDate(2024, 10, 27), QTime(2, 30));
    EXPECT_EQ(repeated.microsecondsSinceEpoch(), utcUs(u"2024-10-27T00:30:00.000"_s));

    // An hour after the first 02:30 the wall clock shows 02:30 again.
    EXPECT_EQ(repeated.addSecs(3600).time(), QTime(2, 30));
    // The text equals that of the first 02:30, so local text alone cannot tell the two instants
    // apart.
    EXPECT_EQ(repeated.addSecs(3600).toIso8601String(), u"2024-10-27T02:30:00.000"_s);

    // Midnight before and after the spring change lies 23 hours apart.
    const qint64 day = DateTime::localMidnight(QDate(2024, 4, 1)).microsecondsSinceEpoch()
        - DateTime::localMidnight(QDate(2024, 3, 31)).microsecondsSinceEpoch();
    // The first midnight is 23:00 UTC on 30 March, the second 22:00 UTC on 31 March, so adding 24
    // hours to a midnight does not always give the next one.
    EXPECT_EQ(day, qint64(23) * 3600 * 1'000'000);
}

TEST_F(DateTimeInZone, LocalDateUsesTheInjectedZone)
{
    // Replaces the Berlin zone from SetUp. Karachi is five hours ahead of UTC, so 20:00 UTC is
    // already 01:00 the next day: date() follows the value's mark, localDate() the injected zone.
    LocalTimeZone::setForTesting(QTimeZone("Asia/Karachi"));
    const DateTime evening = *DateTime::tryParse(u"2024-05-01T20:00:00Z");
    EXPECT_EQ(evening.date(), QDate(2024, 5, 1));
    EXPECT_EQ(evening.localDate(), QDate(2024, 5, 2));
    EXPECT_EQ(evening.toLocal().toIso8601String(), u"2024-05-02T01:00:00.000"_s);
    EXPECT_EQ(DateTime::localMidnight(QDate(2024, 5, 2)).microsecondsSinceEpoch(),
        utcUs(u"2024-05-01T19:00:00.000"_s));
}

TEST_F(DateTimeInZone, ComparesByInstantAndKeepsTheMarkOnCopies)
{
    const DateTime utc = *DateTime::tryParse(u"2024-05-01T12:00:00Z");
    const DateTime local = utc.toLocal();
    // Equality ignores the mark, so it cannot show whether a conversion or a copy kept it; isUtc()
    // is checked separately below.
    EXPECT_TRUE(utc == local);
    EXPECT_LT(utc, utc.addMicroseconds(1));
    const DateTime copy = utc;
    EXPECT_TRUE(copy.isUtc());
    EXPECT_FALSE(local.isUtc());
}

TEST(SystemClock, ReadsTheDeviceTimeToTheMicrosecondAsLocalTime)
{
    const auto deviceUs = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // Reading the device clock on both sides brackets the value without a tolerance. This holds as
    // long as the clock is not set back in between.
    const qint64 before = deviceUs();
    const DateTime now = Clock::system().now();
    const qint64 after = deviceUs();
    EXPECT_FALSE(now.isUtc());
    EXPECT_GE(now.microsecondsSinceEpoch(), before);
    EXPECT_LE(now.microsecondsSinceEpoch(), after);
}

TEST(DateTime, RefusesInstantsOutsideTheRange)
{
    const qint64 max = DateTime::maxMicrosecondsSinceEpoch;
    EXPECT_NO_THROW((void)DateTime::fromMicrosecondsSinceEpoch(max, true));
    EXPECT_THROW((void)DateTime::fromMicrosecondsSinceEpoch(max + 1, true), std::out_of_range);
    EXPECT_THROW((void)DateTime::fromSecondsSinceEpoch(max, true), std::out_of_range);
    // Starts exactly on the limit, so the arithmetic has to check its result and not just its
    // argument.
    EXPECT_THROW((void)DateTime::fromMicrosecondsSinceEpoch(max, true).addSecs(1), std::out_of_range);
    // This many seconds does not fit in 64 bits once multiplied into microseconds, so the range
    // has to be checked before the multiplication overflows.
    EXPECT_THROW((void)DateTime().addSecs(std::numeric_limits<qint64>::max()), std::out_of_range);
    // The sum lies below the smallest 64-bit value; a wrapped result could look like a valid
    // instant instead of throwing.
    EXPECT_THROW(
        (void)DateTime::fromMicrosecondsSinceEpoch(-max).addMicroseconds(std::numeric_limits<qint64>::min()),
        std::out_of_range);
}

} // namespace
