/*
 * Compares the sign-up metadata as raw bytes, so the order of the keys counts as much as their
 * values.
 */
#include "services/auth/auth_service.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

TEST(AuthService, SignUpMetadataKeepsItsKeyOrderAndLeavesOutWhatIsNotGiven)
{
    struct Case
    {
        const char *name;
        std::optional<QString> clinicName, inviteCode, phone;
        QByteArray expected;
    };
    // A clinic name gives the "create_clinic" mode and an invite code gives "join_clinic". An
    // empty phone is left out just like one not given. The invite code passes through unchanged,
    // with its space and mixed case.
    const Case cases[] = {
        { "create with phone", u"Hill Clinic"_s, std::nullopt, u"923001234567"_s,
            R"({"full_name":"Amna","signup_mode":"create_clinic","clinic_name":"Hill Clinic","phone":"923001234567"})" },
        { "create with an empty phone", u"Hill Clinic"_s, std::nullopt, u""_s,
            R"({"full_name":"Amna","signup_mode":"create_clinic","clinic_name":"Hill Clinic"})" },
        { "join", std::nullopt, u"ab CD12"_s, std::nullopt,
            R"({"full_name":"Amna","signup_mode":"join_clinic","invite_code":"ab CD12"})" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthService::signUpMetadata(u"Amna"_s, c.clinicName, c.inviteCode, c.phone), c.expected);
    }
}

} // namespace
} // namespace tovira
