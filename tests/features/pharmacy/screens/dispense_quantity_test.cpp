/*
 * Checks the two functions that work out quantities: suggestDispenseQty() from a prescription
 * line's frequency and duration, and typedQuantity() from the text of an input field.
 */
#include "features/pharmacy/screens/dispense_quantity.h"

#include "core/utils/column_limits.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

TEST(SuggestDispenseQty, DosesPerDayTimesDaysAndAtLeastOne)
{
    struct Case
    {
        std::optional<QString> frequency;
        std::optional<QString> duration;
        std::optional<QString> unit;
        qint64 expected;
    };
    // The first rows trace as 2 × 5 = 10, 3 × 2 × 7 = 42 and 1 × 30 = 30. A frequency without
    // digits, or none, gives the minimum of 1. 1000 × 99999 × 30 is 2,999,970,000, which is cut to
    // the column's limit.
    const Case cases[] = {
        { u"1-0-1"_s, u"5"_s, u"days"_s, 10 }, { u"1-1-1"_s, u"2"_s, u"weeks"_s, 42 },
        { u"1-0-0"_s, u"1"_s, u"months"_s, 30 },
        { u"2"_s, u"7-10"_s, std::nullopt, 14 }, // first run of the duration; no unit is days
        { u"1-1-1"_s, u"3"_s, u"Week"_s, 63 },
        { u"1-0-1"_s, u"3"_s, u"hours"_s, 6 }, // an unknown unit leaves the length alone
        { u"SOS"_s, u"5"_s, u"days"_s, 1 }, { u"BD"_s, std::nullopt, std::nullopt, 1 },
        { std::nullopt, u"5"_s, u"days"_s, 1 },
        { u"99999999999999999999999"_s, u"99999999999999999999"_s, u"months"_s, ColumnLimits::integerMax },
        { u"1000-0-0"_s, u"99999"_s, u"months"_s, ColumnLimits::integerMax }, // fits 64 bits, not the column
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            c.frequency.value_or(u"-"_s).toStdString() + " / " + c.duration.value_or(u"-"_s).toStdString());
        const PrescriptionItem line({ .id = u"l"_s,
            .medicineNameSnapshot = u"M"_s,
            .frequency = c.frequency,
            .duration = c.duration,
            .durationUnit = c.unit });
        EXPECT_EQ(suggestDispenseQty(line), c.expected);
    }
}

TEST(TypedQuantity, TrimmedWholeNumbersElseZero)
{
    EXPECT_EQ(typedQuantity(u" 3 "_s), 3);
    // 2147483648 is one more than a signed 32-bit integer holds; it gives 0 like text that is no
    // whole number.
    for (const QString &text : { u"0"_s, u""_s, u"abc"_s, u"2.5"_s, u"2147483648"_s, u"99999999999"_s })
        EXPECT_EQ(typedQuantity(text), 0) << text.toStdString();
    // A minus sign survives, so a caller has to check for a quantity above 0 and not just for 0.
    EXPECT_EQ(typedQuantity(u"-2"_s), -2);
}

} // namespace
} // namespace tovira
