/*
 * Checks the text made from a double rounded to a whole number. formatPkr puts "Rs " in front,
 * before any minus sign, and groups thousands, while formatWholeNumber takes grouping as an
 * argument.
 */
#include "core/utils/format_pkr.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(FormatPkr, RoundsHalfAwayFromZeroAndGroupsThousands)
{
    // Both 2.5 and -2.5 are needed: rounding to even would give 2 and -2, rounding up 3 and -2.
    // 999.5 shows that rounding precedes grouping, since the carry adds a digit and a comma.
    const struct
    {
        double amount;
        QString text;
    } cases[] = {
        { 0, u"Rs 0"_s },
        { 999.4, u"Rs 999"_s },
        { 999.5, u"Rs 1,000"_s },
        { 2.5, u"Rs 3"_s },
        { -2.5, u"Rs -3"_s },
        { 1234567.89, u"Rs 1,234,568"_s },
        { -1500, u"Rs -1,500"_s },
        { 100000, u"Rs 100,000"_s },
        { 1e15, u"Rs 1,000,000,000,000,000"_s },
        { std::numeric_limits<double>::quiet_NaN(), u"Rs NaN"_s },
        { std::numeric_limits<double>::infinity(), u"Rs \u221E"_s },
        { -std::numeric_limits<double>::infinity(), u"Rs -\u221E"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(tovira::formatPkr(c.amount), c.text);
    }
}

TEST(FormatWholeNumber, WritesEveryDigitOfValuesPast64Bits)
{
    const struct
    {
        double value;
        bool grouped;
        QString text;
    } cases[] = {
        { 9999999999.99, true, u"10,000,000,000"_s },
        { 9999999999.99, false, u"10000000000"_s },
        { 2147483647, true, u"2,147,483,647"_s },
        // Past what a 64-bit integer holds: no wrap to -9,223,372,036,854,775,808.
        { 1e20, true, u"100,000,000,000,000,000,000"_s },
        { 1e20, false, u"100000000000000000000"_s },
        { -9.3e18, true, u"-9,300,000,000,000,000,000"_s },
        { -2.5, false, u"-3"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(tovira::formatWholeNumber(c.value, c.grouped), c.text);
    }
    // 1 followed by 300 digits makes 301. Only the leading digits are compared, because the
    // nearest double to 1e300 is not exactly that power of ten.
    const QString huge = tovira::formatWholeNumber(1e300, false);
    EXPECT_EQ(huge.size(), 301);
    EXPECT_TRUE(huge.startsWith(u"1000000000"_s));
    EXPECT_EQ(tovira::formatPkr(1e20), u"Rs 100,000,000,000,000,000,000"_s);
}

} // namespace
