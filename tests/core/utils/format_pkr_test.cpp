#include "core/utils/format_pkr.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(FormatPkr, RoundsHalfAwayFromZeroAndGroupsThousands)
{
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

} // namespace
