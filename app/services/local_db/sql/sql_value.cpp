/*
 * Converts between typed field values and the four forms SQLite stores, and gives field values
 * their text, literal, equality and hash. Writing goes through toSqlValue, which hands date-times
 * to dateTimeToStoredValue; the read functions accept several stored forms for one kind and throw
 * through failRead when none fits. Date-times stored as fractional seconds are split into whole
 * seconds and a fraction on both sides, so that microseconds survive the trip.
 */
#include "services/local_db/sql/sql_value.h"

#include "services/local_db/sql/sql_errors.h"

#include <QLocale>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

constexpr qint64 usPerSecond = 1'000'000;

[[noreturn]] void failRead(QStringView column, QStringView what)
{
    throw SqlReadError(u"Cannot read column \""_s + column + u"\": "_s + what);
}

QString shortestDouble(double value)
{
    // Gives the fewest digits that still parse back to the same double, so 0.1 stays 0.1 and 2.0
    // becomes 2.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
qint64 truncateToInteger(double value, QStringView column)
{
    const double cut = std::trunc(value);
    // The bounds sit just inside the 64-bit range, about 9.22e18, because casting a double beyond
    // it is undefined. NaN and infinity fail the finite test.
    if (!std::isfinite(cut) || cut < -9.2e18 || cut > 9.2e18)
        failRead(column, u"the real number is out of the integer range");
    return static_cast<qint64>(cut);
}

/// A number written as text, all of it (surrounding white space aside) or it fails the read.
template<class Parse>
auto parsedText(const QString &text, QStringView column, QStringView notParsed, Parse parse)
{
    bool ok = false;
    // The parser must consume the whole trimmed text: " 42 " reads as 42, while "42abc" and an
    // empty text fail.
    const auto parsed = parse(text.trimmed(), &ok);
    if (!ok)
        failRead(column, notParsed);
    return parsed;
}

} // namespace

bool isNull(const SqlValue &value)
{
    return std::holds_alternative<std::monostate>(value);
}

bool isNull(const FieldValue &value)
{
    return std::holds_alternative<std::monostate>(value);
}

SqlValue dateTimeToStoredValue(const DateTime &value)
{
    const qint64 us = value.microsecondsSinceEpoch();
    qint64 seconds = us / usPerSecond;
    qint64 fraction = us % usPerSecond;
    // Division truncates toward zero, so an instant before the epoch leaves a negative remainder.
    // For -1500000 microseconds, -1 and -500000 become -2 and 500000, which sum to -1.5 seconds;
    // readDateTime splits the same way with floor.
    if (fraction < 0) {
        --seconds;
        fraction += usPerSecond;
    }
    if (fraction == 0)
        return seconds;
    // The nearest double is within half a microsecond of the instant up to 2^33 seconds
    // (the year 2242), so the reading below gives the microseconds back exactly.
    return double(seconds) + double(fraction) / double(usPerSecond);
}

SqlValue toSqlValue(const FieldValue &value)
{
    return std::visit(
        [](const auto &v) -> SqlValue {
            using T = std::decay_t<decltype(v)>;
            // Booleans and date-times have no alternative of their own in SqlValue; the other
            // kinds do and pass through as they are.
            if constexpr (std::is_same_v<T, bool>)
                return qint64(v ? 1 : 0);
            else if constexpr (std::is_same_v<T, DateTime>)
                return dateTimeToStoredValue(v);
            else
                return v;
        },
        value);
}

QString readText(const SqlValue &value, QStringView column)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    if (const auto *real = std::get_if<double>(&value))
        return shortestDouble(*real);
    failRead(column, u"the value is null");
}

qint64 readInteger(const SqlValue &value, QStringView column)
{
    if (const auto *integer = std::get_if<qint64>(&value))
        return *integer;
    if (const auto *real = std::get_if<double>(&value))
        return truncateToInteger(*real, column);
    if (const auto *text = std::get_if<QString>(&value))
        return parsedText(*text, column, u"the text is not an integer",
            [](const QString &digits, bool *ok) { return digits.toLongLong(ok); });
    failRead(column, u"the value is null");
}

double readReal(const SqlValue &value, QStringView column)
{
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *integer = std::get_if<qint64>(&value))
        return static_cast<double>(*integer);
    if (const auto *text = std::get_if<QString>(&value))
        return parsedText(*text, column, u"the text is not a number",
            [](const QString &digits, bool *ok) { return digits.toDouble(ok); });
    failRead(column, u"the value is null");
}

bool readBoolean(const SqlValue &value, QStringView column)
{
    // Reals are tested before readInteger can truncate them, so 0.5 reads as true instead of
    // becoming 0. Text still goes through readInteger, so "0" is false and "yes" fails.
    if (const auto *real = std::get_if<double>(&value))
        return *real != 0.0;
    return readInteger(value, column) != 0;
}

// Real values carry fractional seconds; integers and text take the whole-second path, so a text
// such as "12.5" fails in readInteger.
DateTime readDateTime(const SqlValue &value, QStringView column)
{
    constexpr qint64 limit = DateTime::maxMicrosecondsSinceEpoch / usPerSecond;
    if (const auto *real = std::get_if<double>(&value)) {
        const double whole = std::floor(*real);
        // The range is checked before the cast and the multiplication, which could otherwise
        // overflow.
        if (!std::isfinite(whole) || whole > double(limit) || whole < -double(limit))
            failRead(column, u"the date-time is out of range");
        // Rounding the fraction to the nearest microsecond removes the double's small error. For
        // -1.5, floor gives -2 and the fraction 0.5, so the result is -2000000 + 500000 =
        // -1500000.
        const qint64 us = qint64(whole) * usPerSecond + std::llround((*real - whole) * double(usPerSecond));
        // The whole second may sit exactly on the limit, and its fraction can then pass the
        // maximum, so the sum is checked again.
        if (us > DateTime::maxMicrosecondsSinceEpoch || us < -DateTime::maxMicrosecondsSinceEpoch)
            failRead(column, u"the date-time is out of range");
        return DateTime::fromMicrosecondsSinceEpoch(us, false);
    }
    const qint64 seconds = readInteger(value, column);
    if (seconds > limit || seconds < -limit)
        failRead(column, u"the date-time is out of range");
    return DateTime::fromMillisecondsSinceEpoch(seconds * 1000, false);
}

QString fieldValueText(const FieldValue &value)
{
    return std::visit(
        [](const auto &v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // Text is returned without quotes, so the text "null" and a null value look alike
            // here.
            if constexpr (std::is_same_v<T, std::monostate>)
                return u"null"_s;
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return shortestDouble(v);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? u"true"_s : u"false"_s;
            else
                return v.toIso8601String();
        },
        value);
}

QString sqlLiteral(const FieldValue &value)
{
    if (const auto *text = std::get_if<QString>(&value)) {
        QString escaped = *text;
        // Doubling each single quote keeps it inside the literal: O'Brien becomes 'O''Brien'.
        escaped.replace(u'\'', u"''"_s);
        return u'\'' + escaped + u'\'';
    }
    if (const auto *real = std::get_if<double>(&value)) {
        QString digits = shortestDouble(*real);
        // A whole real such as 2.0 prints as 2, which SQLite would take for an integer literal, so
        // .0 is added. Exponent forms already count as real.
        if (std::isfinite(*real) && !digits.contains(u'.') && !digits.contains(u'e'))
            digits += u".0"_s;
        return digits;
    }
    if (isNull(value))
        return u"NULL"_s;
    // Integers and booleans store as integers, date-times as seconds (whole or not).
    const SqlValue stored = toSqlValue(value);
    // Plain reals have returned above, so a double here is a date-time with fractional seconds.
    // With text and null gone too, what remains is an integer and the std::get below cannot throw.
    if (const auto *seconds = std::get_if<double>(&stored))
        return shortestDouble(*seconds);
    return QString::number(std::get<qint64>(stored));
}

bool sameFieldValue(const FieldValue &a, const FieldValue &b)
{
    // Values of different kinds are never equal, even integer 1 and real 1.0. The check also
    // guarantees that b holds a DateTime when a does.
    if (a.index() != b.index())
        return false;
    if (const auto *left = std::get_if<DateTime>(&a)) {
        const auto &right = std::get<DateTime>(b);
        return left->microsecondsSinceEpoch() == right.microsecondsSinceEpoch()
            && left->isUtc() == right.isUtc();
    }
    return a == b;
}

size_t hashFieldValue(const FieldValue &value, size_t seed)
{
    return std::visit(
        [seed, &value](const auto &v) -> size_t {
            using T = std::decay_t<decltype(v)>;
            // Mixing in the kind follows sameFieldValue, which separates integer 1 from true.
            // Date-times hash the same instant and UTC mark that equality compares, so equal ones
            // hash alike under one seed.
            const size_t kind = value.index();
            if constexpr (std::is_same_v<T, std::monostate>)
                return qHashMulti(seed, kind);
            else if constexpr (std::is_same_v<T, DateTime>)
                return qHashMulti(seed, kind, v.microsecondsSinceEpoch(), v.isUtc());
            else
                return qHashMulti(seed, kind, v);
        },
        value);
}

} // namespace tovira
