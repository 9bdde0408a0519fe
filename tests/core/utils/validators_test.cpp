/*
 * Checks the form validators, which return an error text for a refused value and nothing for an
 * accepted one. An absent value and an empty one give the same "is required" message, but the
 * validators differ in how they treat spaces.
 */
#include "core/utils/validators.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using tovira::Validators;

namespace {

struct Case
{
    std::optional<QString> value;
    // Expected message; nullopt means the value is accepted.
    std::optional<QString> error;
};

// Keeps an absent value distinguishable from an empty string in the failure trace.
std::string describe(const std::optional<QString> &value)
{
    return value ? "\"" + value->toStdString() + "\"" : std::string("absent");
}

TEST(Validators, RequiredRefusesAbsentAndBlankValues)
{
    const Case cases[] = {
        { std::nullopt, u"Full name is required"_s },
        { u""_s, u"Full name is required"_s },
        { u" \t\n "_s, u"Full name is required"_s },
        { u" x "_s, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(describe(c.value));
        EXPECT_EQ(Validators::required(c.value, u"Full name"_s), c.error);
    }
}

TEST(Validators, EmailAcceptsOnlyTheSimpleAddressShape)
{
    const auto invalid = std::optional(u"Enter a valid email address"_s);
    // Spaces around the address are ignored, but one inside it is refused. The two-line entry
    // shows that the whole text has to match, not just a valid first line.
    const Case cases[] = {
        { std::nullopt, u"Email is required"_s },
        { u"   "_s, u"Email is required"_s },
        { u"  dr.ali-khan_2@city-clinic.example.pk  "_s, std::nullopt },
        { u"a@b.co"_s, std::nullopt },
        { u"a@b.info"_s, std::nullopt },
        { u"a@b.clinic"_s, invalid }, // five-letter top-level label
        { u"ali+1@clinic.pk"_s, invalid }, // "+" is not in the set
        { u"ali@clinic"_s, invalid },
        { u"ali@x@clinic.pk"_s, invalid },
        { u"ali@clinic.p"_s, invalid },
        { u"al i@clinic.pk"_s, invalid },
        { u"\u00e4li@clinic.pk"_s, invalid }, // letters are ASCII only
        { u"ali@clinic.pk\nx@y.pk"_s, invalid },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(describe(c.value));
        EXPECT_EQ(Validators::email(c.value), c.error);
    }
}

TEST(Validators, PasswordCountsEveryCharacterWithoutTrimming)
{
    // Spaces count as characters here: five are too short rather than missing, and six pass.
    // Length is counted in UTF-16 units, so three emoji reach the minimum of 6.
    const Case cases[] = {
        { std::nullopt, u"Password is required"_s }, { u""_s, u"Password is required"_s },
        { u"     "_s, u"Password must be at least 6 characters"_s },
        { u"abc12"_s, u"Password must be at least 6 characters"_s }, { u"      "_s, std::nullopt },
        { u"abc123"_s, std::nullopt },
        { u"\U0001F600\U0001F600\U0001F600"_s, std::nullopt }, // three emoji are six UTF-16 units
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(describe(c.value));
        EXPECT_EQ(Validators::password(c.value), c.error);
    }
}

} // namespace
