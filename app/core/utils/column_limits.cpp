#include "core/utils/column_limits.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// A whole number written with digits alone, after an optional sign.
bool writtenWhole(const QString &trimmed)
{
    static const QRegularExpression digits(u"^[+-]?[0-9]+$"_s);
    return digits.match(trimmed).hasMatch();
}

} // namespace

const QList<ColumnLimits::Column> &ColumnLimits::columns()
{
    static const QList<Column> table = {
        { u"patients"_s, u"age"_s, Kind::integer },
        { u"medicines"_s, u"stock_quantity"_s, Kind::integer },
        { u"medicines"_s, u"low_stock_threshold"_s, Kind::integer },
        { u"expenses"_s, u"amount"_s, Kind::money },
        { u"medicine_dispenses"_s, u"quantity_dispensed"_s, Kind::integer },
        { u"invoices"_s, u"total_amount"_s, Kind::money },
        { u"invoice_items"_s, u"quantity"_s, Kind::integer },
        { u"invoice_items"_s, u"unit_price"_s, Kind::money },
    };
    return table;
}

QString ColumnLimits::sqlType(Kind kind)
{
    if (kind == Kind::integer)
        return u"integer"_s;
    return u"numeric(%1, %2)"_s.arg(moneyPrecision).arg(moneyScale);
}

bool ColumnLimits::holdsInteger(qint64 value)
{
    return value >= integerMin && value <= integerMax;
}

bool ColumnLimits::holdsMoney(double amount)
{
    if (!std::isfinite(amount))
        return false;
    // Compared in cents after the backend's own rounding: 9,999,999,999.995 becomes
    // 10,000,000,000.00, which the column no longer holds.
    return std::round(std::fabs(amount) * 100.0) <= double(moneyMaxCents);
}

bool ColumnLimits::wholePaisa(double amount)
{
    // Exact for every amount the column holds: the text read and the cents divided back both
    // give the double nearest to the same decimal, so they are equal only with two decimals or
    // fewer (1.999 reads back as 2.00, 0.001 as 0.00).
    return std::isfinite(amount) && std::round(amount * 100.0) / 100.0 == amount;
}

std::optional<qint64> ColumnLimits::wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || !holdsInteger(value))
        return std::nullopt;
    return value;
}

bool ColumnLimits::pastIntegerColumn(const QString &text)
{
    const QString trimmed = text.trimmed();
    return writtenWhole(trimmed) && !wholeNumber(trimmed);
}

bool ColumnLimits::decimalNotWhole(const QString &text)
{
    static const QRegularExpression decimal(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
    const QString trimmed = text.trimmed();
    return decimal.match(trimmed).hasMatch() && !writtenWhole(trimmed);
}

std::optional<double> ColumnLimits::money(const QString &text)
{
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    // An amount the column would round is refused rather than stored as typed: the pushed row
    // would come back with another amount than the one shown.
    if (!ok || !holdsMoney(amount) || !wholePaisa(amount))
        return std::nullopt;
    return amount;
}

QString ColumnLimits::moneyRefusal(const QString &text)
{
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return {};
    if (!holdsMoney(amount))
        return u"at most "_s + moneyMaxText();
    if (!wholePaisa(amount))
        return u"at most two decimals"_s;
    return {};
}

QString ColumnLimits::moneyMaxText()
{
    return u"9,999,999,999.99"_s;
}

} // namespace tovira
