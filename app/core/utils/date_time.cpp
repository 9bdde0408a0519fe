/*
 * Converts between instants, held as a signed count of microseconds since 1970, and wall-clock
 * fields in UTC or in the zone that LocalTimeZone::current() gives. A wall time is handled as the
 * same kind of count, as if its clock ran on UTC, so a zone offset is simply added or subtracted.
 * The factories and tryParse turn fields or counts into an instant and check its range before
 * constructing a value; the field readers go the other way through wallMicroseconds().
 */
#include "core/utils/date_time.h"

#include "core/utils/local_time_zone.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

constexpr qint64 usPerMs = 1000;
constexpr qint64 usPerSecond = 1'000'000;
constexpr qint64 usPerDay = 86'400 * usPerSecond;
// The Julian day number of 1970-01-01, which turns QDate day numbers into days since the epoch and
// back.
constexpr qint64 julianDayOfEpoch = 2'440'588;
// Limits for intermediate wall-clock values, which may stand one day beyond the instant range.
constexpr qint64 maxWallDays = 100'000'002;

// Rounds down where C++ division rounds toward zero. For -1 microsecond, -1 / 1000 is 0 but the
// floor is -1, which keeps instants before the epoch in the right millisecond and day, with a
// remainder that is never negative.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool inRange(qint64 us)
{
    return us >= -DateTime::maxMicrosecondsSinceEpoch && us <= DateTime::maxMicrosecondsSinceEpoch;
}

void checkRange(qint64 us)
{
    if (!inRange(us))
        throw std::out_of_range("date-time outside the representable range");
}

// Offset of the local zone from UTC, in microseconds, at an instant.
qint64 localOffsetAt(qint64 us)
{
    const auto at = QDateTime::fromMSecsSinceEpoch(floorDiv(us, usPerMs), Qt::UTC);
    return qint64(LocalTimeZone::current().offsetFromUtc(at)) * usPerSecond;
}

std::optional<qint64> wallToMicroseconds(QDate date, QTime time, int microsecond)
{
    if (!date.isValid() || !time.isValid() || microsecond < 0 || microsecond > 999)
        return std::nullopt;
    const qint64 days = date.toJulianDay() - julianDayOfEpoch;
    // Checked before multiplying: 100,000,002 days are about 8.64e18 microseconds, under the
    // qint64 limit of about 9.22e18, with room left for the day or offset that callers add or
    // subtract.
    if (days < -maxWallDays || days > maxWallDays)
        return std::nullopt;
    return days * usPerDay + qint64(time.msecsSinceStartOfDay()) * usPerMs + microsecond;
}

// The instant at which the local wall clock shows `wall`. Assumes at most one offset change
// within a day on either side, which holds for every real zone.
qint64 localWallToInstant(qint64 wall)
{
    // Zone offsets are shorter than a day, so these two probes lie on either side of the instant
    // sought and see the offsets before and after a nearby change.
    const qint64 before = localOffsetAt(wall - usPerDay);
    const qint64 after = localOffsetAt(wall + usPerDay);
    const qint64 withBefore = wall - before;
    if (before == after)
        return withBefore;
    const qint64 withAfter = wall - after;
    // A candidate fits when the offset in force at it is the one it was computed with. If +1 h
    // becomes +2 h at 01:00 UTC, wall time 02:30 gives 01:30 and 00:30 UTC; neither fits, and
    // 01:30 UTC is returned, which shows as 03:30.
    const bool beforeFits = localOffsetAt(withBefore) == before;
    const bool afterFits = localOffsetAt(withAfter) == after;
    if (beforeFits && afterFits)
        return std::min(withBefore, withAfter); // repeated hour: the first occurrence
    if (afterFits)
        return withAfter;
    return withBefore; // fits, or a skipped hour: the offset in force before the change
}

QString padded(qint64 value, int width)
{
    return u"%1"_s.arg(qlonglong(value), width, 10, QChar(u'0'));
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, bool utc)
{
    checkRange(us);
    return DateTime(us, utc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 ms, bool utc)
{
    // Compared in milliseconds, since multiplying first could overflow.
    if (ms < -maxMicrosecondsSinceEpoch / usPerMs || ms > maxMicrosecondsSinceEpoch / usPerMs)
        throw std::out_of_range("date-time outside the representable range");
    return DateTime(ms * usPerMs, utc);
}

DateTime DateTime::fromSecondsSinceEpoch(qint64 s, bool utc)
{
    if (s < -maxMicrosecondsSinceEpoch / usPerSecond || s > maxMicrosecondsSinceEpoch / usPerSecond)
        throw std::out_of_range("date-time outside the representable range");
    return DateTime(s * usPerSecond, utc);
}

DateTime DateTime::fromLocal(QDate date, QTime time, int microsecond)
{
    const auto wall = wallToMicroseconds(date, time, microsecond);
    if (!wall)
        throw std::invalid_argument("invalid local date or time");
    const qint64 us = localWallToInstant(*wall);
    // Checked after the conversion, because the zone offset can carry a wall time across the
    // limit.
    checkRange(us);
    return DateTime(us, false);
}

DateTime DateTime::fromUtc(QDate date, QTime time, int microsecond)
{
    const auto wall = wallToMicroseconds(date, time, microsecond);
    if (!wall)
        throw std::invalid_argument("invalid UTC date or time");
    checkRange(*wall);
    return DateTime(*wall, true);
}

DateTime DateTime::localMidnight(QDate date)
{
    return fromLocal(date, QTime(0, 0));
}

std::optional<DateTime> DateTime::tryParse(QStringView text)
{
    // Groups 1 to 3 are the date, 4 to 7 the time and its fraction, 8 the whole zone, 9 to 11 the
    // offset's sign, hours and minutes. In "20240115" the year first takes six digits, then
    // backtracks to four so that month and day can match.
    static const QRegularExpression pattern(
        uR"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        uR"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"_s);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid())
        return std::nullopt;
    const int hour = match.hasCaptured(4) ? number(4) : 0;
    const int minute = match.hasCaptured(5) ? number(5) : 0;
    const int second = match.hasCaptured(6) ? number(6) : 0;
    int fractionUs = 0;
    if (match.hasCaptured(7)) {
        // Cut or padded to six digits, so the number is in microseconds: "5" becomes 500000 and
        // "1234567" becomes 123456.
        const QString digits = match.captured(7).left(6).leftJustified(6, u'0');
        fractionUs = digits.toInt();
    }
    // A leap second, written as 60, is refused as well.
    if (minute > 59 || second > 59)
        return std::nullopt;
    // 24:00:00 is the end of the day, the next day's midnight; any later time is refused.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && fractionUs == 0;
    if (hour > 23 && !endOfDay)
        return std::nullopt;

    // QTime has no hour 24 and stops at milliseconds, so the end of the day starts as 00:00 and a
    // fraction of 123456 is split into 123 ms and 456 microseconds.
    auto wall = wallToMicroseconds(
        date, QTime(endOfDay ? 0 : hour, minute, second, fractionUs / 1000), fractionUs % 1000);
    if (!wall)
        return std::nullopt;
    // Added before the zone is applied, so the next midnight gets the offset in force there.
    if (endOfDay)
        *wall += usPerDay;

    qint64 us = 0;
    bool utc = false;
    if (match.hasCaptured(8)) {
        utc = true;
        qint64 offset = 0;
        if (match.hasCaptured(9)) {
            const int offsetMinutes = match.hasCaptured(11) ? number(11) : 0;
            if (offsetMinutes > 59)
                return std::nullopt;
            offset = (qint64(number(10)) * 60 + offsetMinutes) * 60 * usPerSecond;
            if (match.capturedView(9) == u"-")
                offset = -offset;
        }
        // "Z" leaves the offset at 0; 10:00+05:30 becomes 04:30 UTC.
        us = *wall - offset;
    } else {
        us = localWallToInstant(*wall);
    }
    if (!inRange(us))
        return std::nullopt;
    return DateTime(us, utc);
}

qint64 DateTime::millisecondsSinceEpoch() const
{
    return floorDiv(_us, usPerMs);
}

DateTime DateTime::addSecs(qint64 seconds) const
{
    qint64 us = 0;
    if (qMulOverflow(seconds, usPerSecond, &us))
        throw std::out_of_range("date-time outside the representable range");
    return addMicroseconds(us);
}

DateTime DateTime::addMicroseconds(qint64 us) const
{
    qint64 sum = 0;
    // The sum is tested for overflow first, as a wrapped value could pass the range check that
    // follows.
    if (qAddOverflow(_us, us, &sum))
        throw std::out_of_range("date-time outside the representable range");
    return fromMicrosecondsSinceEpoch(sum, _utc);
}

qint64 DateTime::wallMicroseconds() const
{
    return _utc ? _us : _us + localOffsetAt(_us);
}

QDate DateTime::date() const
{
    return QDate::fromJulianDay(julianDayOfEpoch + floorDiv(wallMicroseconds(), usPerDay));
}

QTime DateTime::time() const
{
    const qint64 wall = wallMicroseconds();
    // One microsecond before the epoch falls on day -1 with 86,399,999,999 microseconds gone,
    // which reads as 23:59:59.999.
    const qint64 ofDay = wall - floorDiv(wall, usPerDay) * usPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(ofDay / usPerMs));
}

int DateTime::microsecond() const
{
    // Taken from the instant without the zone, since offsets are whole seconds and leave this part
    // unchanged.
    return int(_us - floorDiv(_us, usPerMs) * usPerMs);
}

QDateTime DateTime::toQDateTime() const
{
    const qint64 ms = millisecondsSinceEpoch();
    if (_utc)
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(ms, LocalTimeZone::current());
}

QString DateTime::toIso8601String() const
{
    const QDate d = date();
    const QTime t = time();
    const int year = d.year();
    // Years outside 0 to 9999 get a sign and six digits, such as "+012345", a form tryParse reads
    // back.
    const QString yearText = (year >= 0 && year <= 9999)
        ? padded(year, 4)
        : (year < 0 ? u"-"_s : u"+"_s) + padded(qAbs(year), 6);
    QString text = yearText + u'-' + padded(d.month(), 2) + u'-' + padded(d.day(), 2) + u'T'
        + padded(t.hour(), 2) + u':' + padded(t.minute(), 2) + u':' + padded(t.second(), 2) + u'.'
        + padded(t.msec(), 3);
    if (const int us = microsecond(); us != 0)
        text += padded(us, 3);
    if (_utc)
        text += u'Z';
    return text;
}

QString DateTime::toDateString() const
{
    const QString full = toIso8601String();
    // Cut at the "T" because the year's length varies.
    return full.left(full.indexOf(u'T'));
}

} // namespace tovira
