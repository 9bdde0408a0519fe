/*
 * Writes amounts as rounded whole numbers; formatPkr only puts the currency prefix before what
 * formatWholeNumber returns.
 */
#include "core/utils/format_pkr.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString formatPkr(double amount)
{
    return u"Rs "_s + formatWholeNumber(amount);
}

QString formatWholeNumber(double value, bool grouped)
{
    if (std::isnan(value))
        return u"NaN"_s;
    const QString sign = value < 0 ? u"-"_s : QString();
    if (std::isinf(value))
        return sign + u"\u221E"_s;
    // 'f' with no decimals writes every digit of the rounded value, however large.
    const QString digits = QString::number(std::round(std::fabs(value)), 'f', 0);
    if (!grouped)
        return sign + digits;
    QString text;
    text.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u',';
        text += digits[i];
    }
    return sign + text;
}

} // namespace tovira
