/*
 * Feeds typed phone numbers to normalizeMobile and expects either bare international digits or no
 * value. The table covers local and foreign forms, separators and both length limits.
 */
#include "features/auth/screens/normalize_mobile.h"

#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(NormalizeMobile, GivesInternationalDigitsOrNothing)
{
    struct Case
    {
        QString text;
        std::optional<QString> expected;
    };
    const std::optional<QString> none;
    // Local forms gain 92: "03001234567" loses its 0 first, while "3001234567" is prefixed as it
    // stands. A leading + or 00 marks a number that has its country code already, so "0044 7911
    // 123456" only loses the 00.
    const Case cases[] = {
        { u"03001234567"_s, u"923001234567"_s }, { u"0300 1234567"_s, u"923001234567"_s },
        { u"  0300-123-4567  "_s, u"923001234567"_s }, { u"3001234567"_s, u"923001234567"_s },
        { u"+92 300 1234567"_s, u"923001234567"_s }, { u"923001234567"_s, u"923001234567"_s },
        { u"+44 7911 123456"_s, u"447911123456"_s }, { u"+971 50 123 4567"_s, u"971501234567"_s },
        { u"0044 7911 123456"_s, u"447911123456"_s }, { u"00971501234567"_s, u"971501234567"_s },
        { u"042 35761234"_s, none }, // a landline with its trunk 0
        { u""_s, none }, { u"   "_s, none }, { u"+0300 1234567"_s, none }, // + then a leading 0
        { u"1234567"_s, none }, // seven digits
        { u"12345678"_s, u"12345678"_s }, // eight digits, the shortest
        { u"+123456789012345"_s, u"123456789012345"_s }, // fifteen, the longest
        { u"+1234567890123456"_s, none }, // sixteen digits
        { u"00"_s, none }, { u"tel. 44 7911 123456"_s, u"447911123456"_s }, // letters and dots are dropped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(normalizeMobile(c.text), c.expected);
    }
}
