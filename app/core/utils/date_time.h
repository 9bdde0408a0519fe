#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <compare>
#include <optional>

namespace tovira {

/// An instant to the microsecond plus a mark saying whether it is held in UTC or in local time.
/// The mark stays with every copy and decides the wall-clock fields and the text forms; local
/// time always means LocalTimeZone::current(). Comparison is by instant alone.
class DateTime
{
public:
    /// The representable range, +-100,000,000 days around the epoch.
    static constexpr qint64 maxMicrosecondsSinceEpoch = 8'640'000'000'000'000'000;

    /// The epoch, held in local time.
    constexpr DateTime() = default;

    /// Throws std::out_of_range outside +-maxMicrosecondsSinceEpoch.
    [[nodiscard]] static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool utc = false);
    [[nodiscard]] static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool utc = false);
    [[nodiscard]] static DateTime fromSecondsSinceEpoch(qint64 s, bool utc = false);
    /// The instant at which the local wall clock shows date, time and the extra microseconds
    /// (0..999, below the time's milliseconds). A wall time skipped by a DST change is read
    /// with the offset in force before the change; a repeated one gives its first occurrence.
    [[nodiscard]] static DateTime fromLocal(QDate date, QTime time = QTime(0, 0), int microsecond = 0);
    [[nodiscard]] static DateTime fromUtc(QDate date, QTime time = QTime(0, 0), int microsecond = 0);
    /// 00:00 local time of the date, held in local time.
    [[nodiscard]] static DateTime localMidnight(QDate date);

    /// Reads an ISO 8601 date or date-and-time text: a date alone is local midnight; a time
    /// with "Z" or an offset gives a UTC value, one without a zone a local value. Fractions
    /// of a second count to the microsecond; further digits are dropped. Invalid fields
    /// (month 13, 25:00) and texts of any other shape give nothing.
    [[nodiscard]] static std::optional<DateTime> tryParse(QStringView text);

    [[nodiscard]] constexpr qint64 microsecondsSinceEpoch() const { return _us; }
    /// Rounded toward minus infinity.
    [[nodiscard]] qint64 millisecondsSinceEpoch() const;
    [[nodiscard]] constexpr bool isUtc() const { return _utc; }
    [[nodiscard]] DateTime toUtc() const { return DateTime(_us, true); }
    [[nodiscard]] DateTime toLocal() const { return DateTime(_us, false); }

    [[nodiscard]] DateTime addSecs(qint64 seconds) const;
    [[nodiscard]] DateTime addMicroseconds(qint64 us) const;

    /// Wall-clock fields of the value as held (local or UTC, by its mark).
    [[nodiscard]] QDate date() const;
    /// To the millisecond; the rest is microsecond().
    [[nodiscard]] QTime time() const;
    /// 0..999: the microseconds below the millisecond of time().
    [[nodiscard]] int microsecond() const;
    /// The date of the instant on the local wall clock, whatever the mark.
    [[nodiscard]] QDate localDate() const { return toLocal().date(); }
    /// The value as a QDateTime (milliseconds only) in the local zone or UTC, for formatting.
    [[nodiscard]] QDateTime toQDateTime() const;

    /// Full form: YYYY-MM-DDTHH:MM:SS.mmm, then the microseconds only when not zero, then "Z"
    /// only for a UTC value; a local value is written in its wall-clock time with no zone.
    [[nodiscard]] QString toIso8601String() const;
    /// Date form: the year-month-day of the full form.
    [[nodiscard]] QString toDateString() const;
    /// UTC form: converted to UTC, then the full form (always ends in "Z").
    [[nodiscard]] QString toUtcIso8601String() const { return toUtc().toIso8601String(); }

    friend constexpr bool operator==(const DateTime &a, const DateTime &b) { return a._us == b._us; }
    friend constexpr std::strong_ordering operator<=>(const DateTime &a, const DateTime &b)
    {
        return a._us <=> b._us;
    }

private:
    constexpr DateTime(qint64 us, bool utc)
        : _us(us)
        , _utc(utc)
    {
    }
    /// Microseconds since the epoch of the wall clock (instant plus the zone offset).
    [[nodiscard]] qint64 wallMicroseconds() const;

    qint64 _us = 0;
    bool _utc = false;
};

} // namespace tovira
