#include "standin_client.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

// The object form in Accept asks for exactly one row, so a patch that matches no row answers 406
// instead of 200 with an empty array. The status checks on profile and clinic patches depend on
// this.
const Headers kUpdateOne { { "Prefer", "return=representation" },
    { "Accept", "application/vnd.pgrst.object+json" } };

class StandinRowSecurity : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this check the
        // lines below would call through a client that was never created.
        if (HasFatalFailure())
            return;
        clinicA = client->createClinic(u"Clinic A"_s);
        clinicB = client->createClinic(u"Clinic B"_s);
    }

    // Two refusals can be told apart in the result: 406 means the filter left no row this account
    // may change, 403 means the row was reached but the change itself was refused.
    Reply patchProfile(const Account &as, const QString &profileId, const QJsonObject &body)
    {
        return client->rest(
            "PATCH", u"/rest/v1/profiles?id=eq.%1&select=*"_s.arg(profileId), body, &as, kUpdateOne);
    }

    Account clinicA;
    Account clinicB;
};

TEST_F(StandinRowSecurity, AnotherClinicCanNeitherReadChangeNorUpsertOverARow)
{
    const QString id = StandinClient::newId();
    ASSERT_EQ(
        client
            ->rest("POST", u"/rest/v1/patients?select=*"_s,
                QJsonObject { { u"id"_s, id }, { u"full_name"_s, u"Ayesha"_s }, { u"mobile"_s, u"1"_s } },
                &clinicA, kUpsertOne)
            .status,
        201);

    // Reading another clinic's rows is not an error for B; the rows are filtered out, both from
    // the full list and when the exact id is asked for.
    EXPECT_TRUE(client->rest("GET", u"/rest/v1/patients?select=*"_s, {}, &clinicB).array().isEmpty());
    EXPECT_TRUE(
        client->rest("GET", u"/rest/v1/patients?select=*&id=eq."_s + id, {}, &clinicB).array().isEmpty());

    // Sent with Prefer alone rather than kUpdateOne, so zero matched rows come back as 200 with an
    // empty array. With the single-object Accept header the same patch would give 406.
    const Reply patch = client->rest("PATCH", u"/rest/v1/patients?id=eq.%1&select=*"_s.arg(id),
        QJsonObject { { u"full_name"_s, u"Taken"_s } }, &clinicB, { { "Prefer", "return=representation" } });
    EXPECT_EQ(patch.status, 200);
    EXPECT_TRUE(patch.array().isEmpty());

    // An upsert cannot quietly match nothing: the id already exists, so merging would have to
    // update A's row. That is why this attempt ends in 403 with 42501, PostgreSQL's code for
    // insufficient privilege, and not in an empty result.
    const Reply upsert = client->rest("POST", u"/rest/v1/patients?select=*"_s,
        QJsonObject { { u"id"_s, id }, { u"full_name"_s, u"Taken"_s }, { u"mobile"_s, u"2"_s } }, &clinicB,
        kUpsertOne);
    EXPECT_EQ(upsert.status, 403);
    EXPECT_EQ(upsert.object().value(u"code"_s).toString(), u"42501"_s);
    EXPECT_TRUE(upsert.object().value(u"message"_s).toString().contains(u"row-level security"_s));

    // Reading the row back as its owner shows that the refused calls left no trace; the statuses
    // above would not prove that by themselves.
    const Reply stored = client->rest("GET", u"/rest/v1/patients?select=full_name,mobile&id=eq."_s + id, {},
        &clinicA, { { "Accept", "application/vnd.pgrst.object+json" } });
    EXPECT_EQ(stored.object().value(u"full_name"_s).toString(), u"Ayesha"_s);
    EXPECT_EQ(stored.object().value(u"mobile"_s).toString(), u"1"_s);

    // Nor can B point its own rows at A's patient.
    const Reply visit = client->rest("POST", u"/rest/v1/visits"_s,
        QJsonObject { { u"id"_s, StandinClient::newId() }, { u"patient_id"_s, id } }, &clinicB);
    // 23503 is a foreign key violation. To B the patient id counts as one that does not exist, so
    // the answer is a conflict and not a permission error.
    EXPECT_EQ(visit.status, 409);
    EXPECT_EQ(visit.object().value(u"code"_s).toString(), u"23503"_s);

    // Without an account there is nothing to read at all.
    EXPECT_EQ(client->rest("GET", u"/rest/v1/patients?select=*"_s).status, 401);
}

TEST_F(StandinRowSecurity, ServerColumnsIgnoreWhatTheClientSends)
{
    const QString id = StandinClient::newId();
    // The body claims clinic B, a chosen patient number and dates in 2001. The insert is expected
    // to succeed with 201 and to replace these values, not to reject the request for naming them.
    const Reply inserted = client->rest("POST", u"/rest/v1/patients?select=*"_s,
        QJsonObject { { u"id"_s, id }, { u"full_name"_s, u"A"_s }, { u"mobile"_s, u"1"_s },
            { u"clinic_id"_s, clinicB.clinicId }, { u"patient_number"_s, u"X-1"_s },
            { u"created_at"_s, u"2001-01-01T00:00:00Z"_s }, { u"updated_at"_s, u"2001-01-01T00:00:00Z"_s } },
        &clinicA, kUpsertOne);
    ASSERT_EQ(inserted.status, 201) << inserted.body.constData();
    const QJsonObject row = inserted.object();
    EXPECT_EQ(row.value(u"clinic_id"_s).toString(), clinicA.clinicId);
    // The clinic was created for this test and this is its first patient, hence 00001. Inserting
    // another patient earlier in the test would shift the number.
    EXPECT_EQ(row.value(u"patient_number"_s).toString(), u"P-00001"_s);
    EXPECT_FALSE(row.value(u"created_at"_s).toString().startsWith(u"2001"_s));
    EXPECT_FALSE(row.value(u"updated_at"_s).toString().startsWith(u"2001"_s));

    // The same columns on update must be ignored as well: the patch answers 200 and the row keeps
    // its clinic, its number and the creation time returned by the insert.
    const Reply patched = client->rest("PATCH", u"/rest/v1/patients?id=eq.%1&select=*"_s.arg(id),
        QJsonObject { { u"clinic_id"_s, clinicB.clinicId }, { u"patient_number"_s, u"X-2"_s },
            { u"created_at"_s, u"2001-01-01T00:00:00Z"_s } },
        &clinicA, kUpdateOne);
    ASSERT_EQ(patched.status, 200) << patched.body.constData();
    EXPECT_EQ(patched.object().value(u"clinic_id"_s).toString(), clinicA.clinicId);
    EXPECT_EQ(patched.object().value(u"patient_number"_s).toString(), u"P-00001"_s);
    EXPECT_EQ(patched.object().value(u"created_at"_s), row.value(u"created_at"_s));

    const QString visit = StandinClient::newId();
    const Reply visitRow = client->rest("POST", u"/rest/v1/visits?select=*"_s,
        QJsonObject {
            { u"id"_s, visit }, { u"patient_id"_s, id }, { u"visit_date"_s, u"2001-01-01T00:00:00Z"_s } },
        &clinicA, kUpsertOne);
    EXPECT_FALSE(visitRow.object().value(u"visit_date"_s).toString().startsWith(u"2001"_s));
}

TEST_F(StandinRowSecurity, StaffChangeOnlyTheirOwnDetailsAndOnlyAdminsChangeRoles)
{
    // The code is read with the admin's rights, then a new user signs up with it and lands in
    // clinic A.
    const Account member = client->joinClinic(client->inviteCode(clinicA));

    // The member can reach its own profile, so changing a guarded column gives 403 and not 406.
    const Reply ownRole = patchProfile(member, member.userId, { { u"role"_s, u"admin"_s } });
    EXPECT_EQ(ownRole.status, 403);
    EXPECT_EQ(ownRole.object().value(u"code"_s).toString(), u"42501"_s);
    EXPECT_EQ(patchProfile(member, member.userId, { { u"is_active"_s, false } }).status, 403);

    const Reply ownDetails = patchProfile(member, member.userId,
        { { u"full_name"_s, u"Renamed"_s }, { u"dark_mode"_s, true }, { u"phone"_s, u"1"_s } });
    ASSERT_EQ(ownDetails.status, 200) << ownDetails.body.constData();
    EXPECT_TRUE(ownDetails.object().value(u"dark_mode"_s).toBool());

    // A member's patch of the admin matches no row it may change; an admin may not rename others.
    EXPECT_EQ(patchProfile(member, clinicA.userId, { { u"dark_mode"_s, true } }).status, 406);
    // The admin reaches a colleague's row, so the forbidden column gives 403. Clinic B's admin, in
    // the next check, does not reach the row at all and gets 406, even for a role change that
    // clinic A's admin may make.
    EXPECT_EQ(patchProfile(clinicA, member.userId, { { u"full_name"_s, u"Not yours"_s } }).status, 403);
    EXPECT_EQ(patchProfile(clinicB, member.userId, { { u"role"_s, u"doctor"_s } }).status, 406);

    const Reply promoted = patchProfile(clinicA, member.userId, { { u"role"_s, u"doctor"_s } });
    ASSERT_EQ(promoted.status, 200) << promoted.body.constData();
    EXPECT_EQ(promoted.object().value(u"role"_s).toString(), u"doctor"_s);
    // The admin has the right to change roles, so this request gets past the permission rule and
    // fails on the value instead: 400, not 403.
    EXPECT_EQ(
        patchProfile(clinicA, member.userId, { { u"role"_s, u"owner"_s } }).status, 400); // check constraint

    // Only admins change the invite code.
    const Reply memberCode
        = client->rest("PATCH", u"/rest/v1/clinics?id=eq.%1&select=*"_s.arg(clinicA.clinicId),
            QJsonObject { { u"invite_code"_s, u"ABCDEFGH"_s } }, &member, kUpdateOne);
    EXPECT_EQ(memberCode.status, 406);
    const Reply adminCode
        = client->rest("PATCH", u"/rest/v1/clinics?id=eq.%1&select=*"_s.arg(clinicA.clinicId),
            QJsonObject { { u"invite_code"_s, u"HJKMNPQR"_s } }, &clinicA, kUpdateOne);
    ASSERT_EQ(adminCode.status, 200) << adminCode.body.constData();
    EXPECT_EQ(adminCode.object().value(u"invite_code"_s).toString(), u"HJKMNPQR"_s);
}

TEST_F(StandinRowSecurity, TheLastActiveAdminStays)
{
    // Demotion and deactivation are the two ways a clinic could lose its last admin, and both must
    // be refused. P0001 is the code PostgreSQL gives to an exception raised by a database
    // function.
    for (const QJsonObject &change :
        { QJsonObject { { u"role"_s, u"receptionist"_s } }, QJsonObject { { u"is_active"_s, false } } }) {
        const Reply refused = patchProfile(clinicA, clinicA.userId, change);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.object().value(u"code"_s).toString(), u"P0001"_s);
        EXPECT_TRUE(refused.object().value(u"message"_s).toString().contains(u"active admin"_s));
    }
    // The order matters: once the second user is an admin, the first may step down, which was
    // refused above. That leaves the second as the last active admin, so its own deactivation is
    // refused in turn.
    const Account second = client->joinClinic(client->inviteCode(clinicA));
    ASSERT_EQ(patchProfile(clinicA, second.userId, { { u"role"_s, u"admin"_s } }).status, 200);
    EXPECT_EQ(patchProfile(clinicA, clinicA.userId, { { u"role"_s, u"doctor"_s } }).status, 200);
    EXPECT_EQ(patchProfile(second, second.userId, { { u"is_active"_s, false } }).status, 400);
}

TEST_F(StandinRowSecurity, AnInactiveUserChangesNothing)
{
    const Account member = client->joinClinic(client->inviteCode(clinicA));
    // The member keeps using the token from its sign-up after this point, so the refusals below
    // come from the state of the profile and not from a lost session.
    ASSERT_EQ(patchProfile(clinicA, member.userId, { { u"is_active"_s, false } }).status, 200);

    // The own profile stays readable, so the client can tell the account is deactivated.
    const Reply own = client->rest("GET", u"/rest/v1/profiles?select=is_active&id=eq."_s + member.userId, {},
        &member, { { "Accept", "application/vnd.pgrst.object+json" } });
    // The default of true makes a failed read or an absent field fail the check; with a default of
    // false it would pass unnoticed.
    EXPECT_FALSE(own.object().value(u"is_active"_s).toBool(true));

    // Changing dark_mode on the own profile is allowed to an active member, so the 403 here is due
    // to the deactivation alone.
    EXPECT_EQ(patchProfile(member, member.userId, { { u"dark_mode"_s, true } }).status, 403);
    const Reply insert = client->rest("POST", u"/rest/v1/doctors"_s,
        QJsonObject { { u"id"_s, StandinClient::newId() }, { u"full_name"_s, u"D"_s } }, &member);
    EXPECT_EQ(insert.status, 403);
    EXPECT_EQ(insert.object().value(u"code"_s).toString(), u"42501"_s);
}

} // namespace
