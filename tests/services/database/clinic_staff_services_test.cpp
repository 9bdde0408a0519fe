#include "platform/supabase/standin_accounts.h"
#include "services/database/clinic_service.h"
#include "services/database/staff_service.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

TEST(ClinicService, InviteCodesUseTheUnambiguousAlphabet)
{
    // The codes are random, so one sample proves little; 500 codes of 8 characters test 4000
    // draws.
    for (int i = 0; i < 500; ++i) {
        const QString code = ClinicService::_generateInviteCode();
        ASSERT_EQ(code.size(), 8);
        for (const QChar c : code)
            ASSERT_TRUE(ClinicService::inviteAlphabet.contains(c)) << code.toStdString();
    }
    // 26 capitals and 10 digits make 36, and without I, O, 0 and 1 there are 32 left.
    EXPECT_EQ(ClinicService::inviteAlphabet.size(), 32);
    for (const char16_t excluded : { u'I', u'O', u'0', u'1' })
        EXPECT_FALSE(ClinicService::inviteAlphabet.contains(QChar(excluded)));
}

TEST(ClinicService, ReadsTheClinicAndGivesItANewCode)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    const test::TestAccount admin = test::signUpOn(client, u"Ayesha"_s, u"Shifa Clinic"_s);
    const ClinicService service(client);

    const Clinic clinic = await(service.getClinic(admin.clinicId));
    EXPECT_EQ(clinic->name, u"Shifa Clinic"_s);
    const Clinic renewed = await(service.regenerateInviteCode(admin.clinicId));
    EXPECT_NE(renewed->inviteCode, clinic->inviteCode);
    // Reads the clinic again to show that the new code was stored and not merely returned.
    EXPECT_EQ(await(service.getClinic(admin.clinicId))->inviteCode, renewed->inviteCode);

    // A random id belongs to no clinic, and that is an exception here, not an empty result.
    EXPECT_THROW(await(service.getClinic(QUuid::createUuid().toString(QUuid::WithoutBraces))), AppException);
}

TEST(StaffService, ListsZToAAndChangesRoleAndAccess)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient adminClient(test::standInOptions(*standIn));
    const test::TestAccount admin = test::signUpOn(adminClient, u"Ayesha"_s, u"Staff Clinic"_s);
    // Joining goes by this code: the sign-ups below pass it in place of a clinic name. Each person
    // gets a client of their own, so adminClient stays signed in as the admin.
    const QString code = await(ClinicService(adminClient).getClinic(admin.clinicId))->inviteCode;
    SupabaseClient bilalClient(test::standInOptions(*standIn));
    const test::TestAccount bilal = test::signUpOn(bilalClient, u"Bilal"_s, {}, code);
    SupabaseClient zaraClient(test::standInOptions(*standIn));
    test::signUpOn(zaraClient, u"Zara"_s, {}, code);

    const StaffService service(adminClient);
    QStringList names;
    for (const UserProfile &member : await(service.listStaff(admin.clinicId)))
        names.append(member->fullName);
    EXPECT_EQ(names, (QStringList { u"Zara"_s, u"Bilal"_s, u"Ayesha"_s }));

    QByteArray sentBody;
    // Keeps only the body of the latest request, so it has to be compared before the next call
    // overwrites it.
    QObject::connect(&adminClient, &SupabaseClient::requestStarted,
        [&](const HttpRequest &request) { sentBody = request.body; });
    const UserProfile doctor = await(service.updateRole(bilal.userId, UserRole::doctor));
    // The update carries just the changed column, so it cannot overwrite other fields of the
    // member's profile with old values.
    EXPECT_EQ(sentBody, R"({"role":"doctor"})");
    EXPECT_EQ(doctor->role, UserRole::doctor);
    const UserProfile blocked = await(service.setActive(bilal.userId, false));
    EXPECT_EQ(sentBody, R"({"is_active":false})");
    EXPECT_FALSE(blocked->isActive);
}

} // namespace
} // namespace tovira
