/*
 * Turns free prescription text into a suggested number of units, and typed text into a checked
 * quantity. Digit runs are pulled out with one shared regular expression, and their sums and
 * products stop at the largest qint64 instead of overflowing, so the final clamp gets a meaningful
 * number even from very long digit strings.
 */
#include "features/pharmacy/screens/dispense_quantity.h"

#include "core/utils/column_limits.h"

#include <QRegularExpression>

#include <algorithm>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

constexpr qint64 maximum = std::numeric_limits<qint64>::max();

qint64 saturatingAdd(qint64 a, qint64 b)
{
    // Comparing with maximum - b keeps the test itself from overflowing; this holds for
    // non-negative operands only.
    return a > maximum - b ? maximum : a + b;
}

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > maximum / b ? maximum : a * b;
}

qint64 digitsValue(QStringView digits)
{
    qint64 value = 0;
    for (const QChar digit : digits)
        value = saturatingAdd(saturatingMultiply(value, 10), digit.unicode() - u'0');
    return value;
}

const QRegularExpression &digitRuns()
{
    static const QRegularExpression runs(u"[0-9]+"_s);
    return runs;
}

} // namespace

qint64 suggestDispenseQty(const PrescriptionItem &line)
{
    qint64 perDay = 0;
    // "1-0-1" has the runs 1, 0 and 1, so perDay is 2; with duration "5" and unit "Weeks" the
    // length is 35 and the suggestion 70.
    for (const auto &run : digitRuns().globalMatch(line->frequency.value_or(QString())))
        perDay = saturatingAdd(perDay, digitsValue(run.capturedView()));

    // A duration without digits gives 0, which the clamp raises to 1.
    const QRegularExpressionMatch first = digitRuns().match(line->duration.value_or(QString()));
    qint64 length = first.hasMatch() ? digitsValue(first.capturedView()) : 0;
    const QString unit = line->durationUnit.value_or(u"days"_s).toLower();
    if (unit.startsWith(u"week"_s))
        length = saturatingMultiply(length, 7);
    else if (unit.startsWith(u"month"_s))
        length = saturatingMultiply(length, 30);

    // The suggestion fills a quantity field; past the backend's column it could not be stored.
    return std::clamp<qint64>(saturatingMultiply(perDay, length), 1, ColumnLimits::integerMax);
}

qint64 typedQuantity(const QString &text)
{
    return ColumnLimits::wholeNumber(text).value_or(0);
}

} // namespace tovira
