#include "clinic_operations_fixture.h"
#include "standin_data_fixture.h"
#include "support/bound_list_model.h"

#include "features/auth/providers/auth_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "features/settings/providers/staff_list_model.h"
#include "features/settings/providers/staff_providers.h"
#include "platform/supabase/standin_accounts.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"

#include <QTest>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

/// Two users of one clinic on the stand-in: an admin who made it and a receptionist who joined.
class StaffAndClinic : public test::StandinDataTest
{
protected:
    StaffAndClinic()
        : StandinDataTest(u"Ayesha Admin"_s, u"Staff Clinic"_s)
    {
    }
    void SetUp() override
    {
        StandinDataTest::SetUp();
        if (IsSkipped())
            return;
        // A client of its own gives the joiner a separate session, so signing up does not replace
        // the admin's.
        joinerClient = std::make_unique<SupabaseClient>(test::standInOptions(*standIn));
        // The code is read with the admin's client, before the joiner belongs to the clinic.
        const QString code
            = test::await(client->from(u"clinics"_s).select().eq(u"id"_s, admin.clinicId).single().get())
                  .toMap()
                  .value(u"invite_code"_s)
                  .toString();
        joiner = test::signUpOn(*joinerClient, u"Bilal Desk"_s, {}, code);

        container.overrideFactory(
            currentClinicIdProvider, [this](Ref &) { return std::optional<QString>(admin.clinicId); });
        // The profile is built anew on each call and takes its role from the fixture, so a test
        // changes what the client believes by assigning role, while the account on the backend
        // stays an admin.
        container.overrideWithValue(
            signedInProfileProvider, SignedInProfile([this]() -> std::optional<UserProfile> {
                return UserProfile({ .id = admin.userId, .role = role, .clinicId = admin.clinicId });
            }));
        keepStaff = container.listen(staffListProvider, [](const auto &) {});
    }

    template<class P>
    auto settled(const P &provider)
    {
        return test::settledValue(container, provider);
    }
    // Looked up in the container on each call, so a check of errorText() right after an action
    // asks the current notifier.
    StaffActionNotifier &staff() { return *container.read(staffActionProvider); }

    std::unique_ptr<SupabaseClient> joinerClient;
    // The stand-in account made the clinic: its admin.
    const test::TestAccount &admin = account;
    test::TestAccount joiner;
    UserRole role = UserRole::admin;
    // Gives the staff list a listener for the whole test. As the last member it is destroyed
    // first, before the role that the profile override reads and before the inherited container.
    ProviderSubscription keepStaff;
};

// Active admins go from one to two when the joiner is promoted, and back to one when the joiner is
// deactivated. The joiner still has the admin role then, so a count that ignored the active flag
// would find two and let the real last admin go.
TEST_F(StaffAndClinic, LastActiveAdminCanBeNeitherDeactivatedNorDemoted)
{
    ASSERT_TRUE(settled(staffListProvider).hasValue())
        << settled(staffListProvider).errorText().toStdString();
    EXPECT_EQ(settled(staffListProvider).value().size(), 2);

    ASSERT_TRUE(run(staff().updateRole(joiner.userId, UserRole::admin))) << staff().errorText().toStdString();
    // Settling the list between actions makes sure the next one starts from the changed roles.
    ASSERT_TRUE(settled(staffListProvider).hasValue());
    // With two active admins one may go; then the other is the last one.
    ASSERT_TRUE(run(staff().setActive(joiner.userId, false))) << staff().errorText().toStdString();
    ASSERT_TRUE(settled(staffListProvider).hasValue());

    const QString lastAdmin = u"This is the last admin \u2014 promote someone else to admin first."_s;
    EXPECT_FALSE(run(staff().setActive(admin.userId, false)));
    EXPECT_EQ(staff().errorText(), lastAdmin) << "an inactive admin does not count";
    EXPECT_FALSE(run(staff().updateRole(admin.userId, UserRole::doctor)));
    EXPECT_EQ(staff().errorText(), lastAdmin);
    // A refusal must also end the loading state, or the screen would stay busy.
    EXPECT_FALSE(staff().isLoading());

    // Admin to admin is no demotion; reactivating is never checked.
    EXPECT_TRUE(run(staff().updateRole(admin.userId, UserRole::admin)));
    ASSERT_TRUE(settled(staffListProvider).hasValue());
    EXPECT_TRUE(run(staff().setActive(joiner.userId, true)));
}

TEST_F(StaffAndClinic, NonAdminIsRefusedOnTheClient)
{
    // Only the local profile changes. The backend still knows this account as an admin, so the
    // refusals below come from the client's own check.
    role = UserRole::receptionist;
    ASSERT_TRUE(settled(staffListProvider).hasValue());
    EXPECT_FALSE(run(staff().updateRole(joiner.userId, UserRole::admin)));
    EXPECT_EQ(staff().errorText(), u"Only an admin can change staff roles or access."_s);
    EXPECT_FALSE(run(staff().setActive(joiner.userId, false)));

    ClinicNotifier &clinic = *container.read(clinicActionProvider);
    EXPECT_FALSE(run(clinic.regenerateInviteCode(admin.clinicId)));
    EXPECT_EQ(clinic.errorText(), u"Only an admin can regenerate the invite code."_s);
}

TEST_F(StaffAndClinic, RegeneratedCodeReachesTheCachedClinicRow)
{
    // Listening keeps the clinic provider in use across the change, so the later read shows that
    // the action itself refreshed it.
    ProviderSubscription keepClinic = container.listen(currentClinicProvider, [](const auto &) {});
    const auto before = settled(currentClinicProvider);
    // Two conditions: the provider has settled with a value, and that value holds a clinic. The
    // dereference below needs both.
    ASSERT_TRUE(before.hasValue() && before.value());
    const QString oldCode = before.value()->fields().inviteCode;
    EXPECT_EQ(run(database->getCachedClinic(admin.clinicId))->inviteCode, oldCode);

    ClinicNotifier &clinic = *container.read(clinicActionProvider);
    ASSERT_TRUE(run(clinic.regenerateInviteCode(admin.clinicId))) << clinic.errorText().toStdString();
    const auto after = settled(currentClinicProvider);
    ASSERT_TRUE(after.hasValue() && after.value());
    // The new code cannot be known beforehand, so it is compared with the old one, and the cached
    // row is then compared with what the provider shows.
    EXPECT_NE(after.value()->fields().inviteCode, oldCode);
    EXPECT_EQ(run(database->getCachedClinic(admin.clinicId))->inviteCode, after.value()->fields().inviteCode);
}

TEST_F(StaffAndClinic, ListModelReloadsAfterARoleChange)
{
    test::BoundListModel<StaffListModel> model(container, staffListProvider);
    // Finds the row by user id, because a reload may reorder the list. An unknown user gives an
    // empty string, which matches no role, so polling simply goes on.
    const auto roleOf = [&](const QString &userId) {
        for (int row = 0; row < model.count(); ++row)
            if (model.data(model.index(row), StaffListModel::IdRole).toString() == userId)
                return model.data(model.index(row), StaffListModel::RoleRole).toString();
        return QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 2; }, 10000));
    EXPECT_EQ(roleOf(joiner.userId), u"receptionist"_s);

    ASSERT_TRUE(run(staff().updateRole(joiner.userId, UserRole::doctor)))
        << staff().errorText().toStdString();
    // Nothing here asks the model to reload: the role change alone must reach it, and roleOf scans
    // the rows afresh on each poll.
    EXPECT_TRUE(QTest::qWaitFor([&] { return roleOf(joiner.userId) == u"doctor"_s; }, 10000));
}

} // namespace
} // namespace tovira
