/*
 * Looks through a row's columns for the first value that cannot be stored and words the reason as
 * the end of a sentence. Pulled rows get the id check and then the size limits; rows about to be
 * pushed get the limits alone. Nothing is changed or shortened: one bad value refuses the whole
 * row.
 */
#include "services/sync/pulled_row_checks.h"

#include "core/utils/column_limits.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira::pulled_row_checks {

namespace {

// Goes by the name alone: patient_id is an id column, paid is not.
bool isIdColumn(const QString &name)
{
    return name == u"id" || name.endsWith(u"_id");
}

// None means the column has no listed limit, and its numbers then pass unchecked.
std::optional<ColumnLimits::Kind> numberKind(const QString &table, const QString &column)
{
    for (const ColumnLimits::Column &limit : ColumnLimits::columns())
        if (limit.table == table && limit.column == column)
            return limit.kind;
    return std::nullopt;
}

} // namespace

bool isUuid(const QString &text)
{
    // QUuid also reads other spellings, such as the 38-character one in braces, so the length is
    // checked too. The all-zero UUID is null to Qt and is refused.
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

std::optional<QString> refusal(const QString &table, const ColumnValues &values)
{
    for (const auto &[name, value] : values) {
        // A reference left empty is none; the row's own id never is.
        if (const auto *text = std::get_if<QString>(&value);
            text && isIdColumn(name) && (name == u"id" || !text->isEmpty()) && !isUuid(*text))
            return u"its %1 is not a UUID"_s.arg(name);
    }
    return pastColumnLimits(table, values);
}

std::optional<QString> pastColumnLimits(const QString &table, const ColumnValues &values)
{
    for (const auto &[name, value] : values) {
        if (const auto *text = std::get_if<QString>(&value)) {
            if (text->size() > ColumnLimits::textMaxChars)
                return u"its %1 is %2 characters long, past the %3 the column takes"_s.arg(name)
                    .arg(text->size())
                    .arg(ColumnLimits::textMaxChars);
            continue;
        }
        const std::optional<ColumnLimits::Kind> kind = numberKind(table, name);
        if (!kind)
            continue;
        // Other value types, such as null, keep this true. A whole number in a money column is
        // checked as a double. A double in an integer column must be finite, and is clamped before
        // the cast because converting one outside the qint64 range is undefined: 1e30 is tested as
        // 1e18, and 12.7 as 12.
        bool fits = true;
        if (const auto *whole = std::get_if<qint64>(&value))
            fits = *kind == ColumnLimits::Kind::integer ? ColumnLimits::holdsInteger(*whole)
                                                        : ColumnLimits::holdsMoney(double(*whole));
        else if (const auto *amount = std::get_if<double>(&value))
            fits = *kind == ColumnLimits::Kind::money ? ColumnLimits::holdsMoney(*amount)
                                                      : std::isfinite(*amount)
                    && ColumnLimits::holdsInteger(qint64(std::clamp(*amount, -1e18, 1e18)));
        if (!fits)
            return u"its %1 is past what the column holds"_s.arg(name);
    }
    return std::nullopt;
}

} // namespace tovira::pulled_row_checks
