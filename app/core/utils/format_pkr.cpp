#include "core/utils/format_pkr.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString formatPkr(double amount)
{
    const QString prefix = u"Rs "_s;
    if (std::isnan(amount))
        return prefix + u"NaN"_s;
    const QString sign = amount < 0 ? u"-"_s : QString();
    if (std::isinf(amount))
        return prefix + sign + u"\u221E"_s;
    // 'f' with no decimals writes every digit of the rounded value, however large.
    const QString digits = QString::number(std::round(std::fabs(amount)), 'f', 0);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return prefix + sign + grouped;
}

} // namespace tovira
