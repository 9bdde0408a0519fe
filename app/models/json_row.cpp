/*
 * Turns single values of a backend row into typed fields, or throws an error that names the key.
 * The optional and fallback readers first ask isMissing, which treats an absent key and a null
 * alike, and only then check the kind of the value. A fallback therefore never hides a value of
 * the wrong kind. The readers change nothing in the row, so they can be called in any order.
 */
#include "models/json_row.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// The two-argument arg() fills both places in one pass, so a "%2" inside the key is not replaced.
JsonFormatError::JsonFormatError(const QString &key, const QString &expected)
    : std::runtime_error(u"Backend row key \"%1\": expected %2"_s.arg(key, expected).toStdString())
    , _key(key)
{
}

bool JsonRow::isMissing(const QString &key) const
{
    // value() gives an undefined value for an absent key and inserts nothing.
    const QCborValue value = _row.value(key);
    return value.isUndefined() || value.isNull();
}

QString JsonRow::requiredText(const QString &key) const
{
    const QCborValue value = _row.value(key);
    // An absent key and a null fail here too, as neither is a string.
    if (!value.isString())
        throw JsonFormatError(key, u"a text"_s);
    return value.toString();
}

std::optional<QString> JsonRow::optionalText(const QString &key) const
{
    if (isMissing(key))
        return std::nullopt;
    return requiredText(key);
}

QString JsonRow::textOr(const QString &key, const QString &fallback) const
{
    // Only an absent or null value gives the fallback; an empty text is kept.
    return optionalText(key).value_or(fallback);
}

DateTime JsonRow::strictDateTime(const QString &key) const
{
    const QCborValue value = _row.value(key);
    if (!value.isString())
        throw JsonFormatError(key, u"a date-time text"_s);
    const auto parsed = DateTime::tryParse(value.toString());
    if (!parsed)
        throw JsonFormatError(key, u"an ISO 8601 date-time"_s);
    return *parsed;
}

std::optional<DateTime> JsonRow::lenientDateTime(const QString &key) const
{
    if (isMissing(key))
        return std::nullopt;
    const QCborValue value = _row.value(key);
    if (!value.isString())
        throw JsonFormatError(key, u"a date-time text or null"_s);
    // A text that does not parse, such as "abc", gives nullopt, but a number has already thrown
    // above.
    return DateTime::tryParse(value.toString());
}

DateTime JsonRow::updatedTime() const
{
    // The choice rests on presence alone: an unreadable "updated_at" throws and does not fall back
    // to "created_at".
    return strictDateTime(isMissing(u"updated_at"_s) ? u"created_at"_s : u"updated_at"_s);
}

std::optional<qint64> JsonRow::optionalInteger(const QString &key) const
{
    if (isMissing(key))
        return std::nullopt;
    const QCborValue value = _row.value(key);
    if (!value.isInteger())
        throw JsonFormatError(key, u"an integer"_s);
    return value.toInteger();
}

bool JsonRow::flagOr(const QString &key, bool fallback) const
{
    if (isMissing(key))
        return fallback;
    const QCborValue value = _row.value(key);
    if (!value.isBool())
        throw JsonFormatError(key, u"a boolean"_s);
    return value.toBool();
}

// Has no answer for a missing key: it throws, which requiredWhole relies on and which wholeOr and
// optionalWhole avoid by testing first.
qint64 JsonRow::whole(const QString &key) const
{
    const QCborValue value = _row.value(key);
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble()) {
        // Cutting comes before the range check: 2.9 gives 2 and -2.9 gives -2, while 1e19 is
        // refused, since casting it to qint64 would be undefined.
        const double truncated = std::trunc(value.toDouble());
        // [-2^63, 2^63): anything else (NaN and infinities included) has no whole value.
        if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
            return qint64(truncated);
        throw JsonFormatError(key, u"a number within the 64-bit range"_s);
    }
    throw JsonFormatError(key, u"a number"_s);
}

qint64 JsonRow::wholeOr(const QString &key, qint64 fallback) const
{
    return isMissing(key) ? fallback : whole(key);
}

std::optional<qint64> JsonRow::optionalWhole(const QString &key) const
{
    if (isMissing(key))
        return std::nullopt;
    return whole(key);
}

qint64 JsonRow::requiredWhole(const QString &key) const
{
    return whole(key);
}

double JsonRow::realOr(const QString &key, double fallback) const
{
    if (isMissing(key))
        return fallback;
    const QCborValue value = _row.value(key);
    // Integers are accepted as amounts, so 250 reads as 250.0; beyond 2^53 the double may round.
    if (value.isInteger())
        return double(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    throw JsonFormatError(key, u"a number"_s);
}

} // namespace tovira
