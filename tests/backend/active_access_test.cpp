/*
 * Checks that switching an account's active flag takes effect on a token issued before the switch.
 * The admin prepares a patient and a lab file, then one table of requests runs twice with the
 * member's unchanged token, first while the account is inactive and then after it is active again.
 * Each row of the table holds the expected status and row count for both states. Between the
 * passes the admin looks at the data to see that the refused writes left no trace.
 */
#include "standin_client.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

class StandinActiveAccess : public StandinClinicTest
{
protected:
    // Sent with the admin's token, because the member could not switch itself back on: its own
    // profile update is expected to give 403 while inactive. Success is 204, as no representation
    // is asked for.
    int setActive(bool active)
    {
        return client
            ->rest("PATCH", u"/rest/v1/profiles?id=eq."_s + member.userId,
                QJsonObject { { u"is_active"_s, active } }, &admin)
            .status;
    }

    Account member;
};

// The member's token, deactivated and then active again: every read and write follows the switch.
TEST_F(StandinActiveAccess, AnInactiveAccountReachesNothingUntilItIsActiveAgain)
{
    member = client->joinClinic(client->inviteCode(admin));
    const QString patient = StandinClient::newId();
    ASSERT_EQ(client
                  ->rest("POST", u"/rest/v1/patients?select=*"_s,
                      QJsonObject {
                          { u"id"_s, patient }, { u"full_name"_s, u"Ayesha"_s }, { u"mobile"_s, u"1"_s } },
                      &admin, kUpsertOne)
                  .status,
        201);
    // The path starts with the clinic's id and then the patient's, so the member of the same
    // clinic is expected to reach it once active.
    const QString object = admin.clinicId + u"/"_s + patient + u"/report.pdf"_s;
    ASSERT_EQ(
        client->send("POST", u"/storage/v1/object/lab-reports/"_s + object, "pdf", client->userHeaders(admin))
            .status,
        200);

    struct Case
    {
        const char *what;
        // Called anew in each pass, so an insert gets a fresh id each time instead of colliding
        // with an earlier one.
        std::function<Reply()> request;
        int inactiveStatus;
        int inactiveRows; ///< rows of an array answer; -1: not a list
        int activeStatus;
        int activeRows;
    };
    // The order matters in the active pass: the patient list expects one row, and the insert
    // further down adds a second. Refusals differ by kind: reads and the filtered patient update
    // answer 200 with no rows, while the insert and the profile update give 403 and storage gives
    // 400.
    const Case cases[] = {
        { "patients", [&] { return client->rest("GET", u"/rest/v1/patients?select=id"_s, {}, &member); }, 200,
            0, 200, 1 },
        { "staff",
            [&] {
                // Leaves out the member itself, so the one row expected in the active state is the
                // admin.
                return client->rest(
                    "GET", u"/rest/v1/profiles?select=id&id=neq."_s + member.userId, {}, &member);
            },
            200, 0, 200, 1 },
        { "own profile, to learn it is inactive",
            [&] {
                // The exception among the reads: the row stays visible while inactive, so that a
                // client can find out why everything else is empty.
                return client->rest(
                    "GET", u"/rest/v1/profiles?select=id,is_active&id=eq."_s + member.userId, {}, &member);
            },
            200, 1, 200, 1 },
        { "clinic and its invite code",
            [&] { return client->rest("GET", u"/rest/v1/clinics?select=invite_code"_s, {}, &member); }, 200,
            0, 200, 1 },
        { "insert a patient",
            [&] {
                return client->rest("POST", u"/rest/v1/patients"_s,
                    QJsonObject { { u"id"_s, StandinClient::newId() }, { u"full_name"_s, u"New"_s },
                        { u"mobile"_s, u"2"_s } },
                    &member);
            },
            403, -1, 201, -1 },
        { "update a patient",
            [&] {
                // Asking for the changed rows makes the effect countable: an update that matches
                // no visible row still answers 200, with an empty array.
                return client->rest("PATCH", u"/rest/v1/patients?select=id&id=eq."_s + patient,
                    QJsonObject { { u"notes"_s, u"changed"_s } }, &member,
                    { { "Prefer", "return=representation" } });
            },
            200, 0, 200, 1 },
        { "update the own profile",
            [&] {
                return client->rest("PATCH", u"/rest/v1/profiles?id=eq."_s + member.userId,
                    QJsonObject { { u"dark_mode"_s, true } }, &member);
            },
            403, -1, 204, -1 },
        { "download a lab file",
            [&] {
                return client->send(
                    "GET", u"/storage/v1/object/lab-reports/"_s + object, {}, client->userHeaders(member));
            },
            400, -1, 200, -1 },
        { "sign a lab file",
            [&] {
                return client->send("POST", u"/storage/v1/object/sign/lab-reports/"_s + object,
                    R"({"expiresIn":60})", client->userHeaders(member));
            },
            400, -1, 200, -1 },
        { "upload a lab file",
            [&] {
                return client->send("POST",
                    u"/storage/v1/object/lab-reports/"_s + admin.clinicId + u"/x/y.pdf"_s, "pdf",
                    client->userHeaders(member));
            },
            400, -1, 200, -1 },
    };

    // Each request again, against what it answers in the account's state.
    const auto expectAnswers = [&](const char *state, int Case::*status, int Case::*rows) {
        // The member pointers pick the status and row columns of the current pass. A row count of
        // -1 skips the size check, for answers that are not lists.
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(state) + ": " + c.what);
            const Reply reply = c.request();
            EXPECT_EQ(reply.status, c.*status) << reply.body.left(300).constData();
            if (c.*rows >= 0) {
                EXPECT_EQ(reply.array().size(), c.*rows) << reply.body.left(300).constData();
            }
        }
    };

    ASSERT_EQ(setActive(false), 204);
    expectAnswers("inactive", &Case::inactiveStatus, &Case::inactiveRows);
    // Must be read before the second pass, in which the same requests succeed and both add a
    // patient and fill in the notes.
    const Reply kept = client->rest("GET", u"/rest/v1/patients?select=notes,full_name"_s, {}, &admin);
    EXPECT_EQ(kept.array().size(), 1) << "the inactive account inserted nothing";
    EXPECT_TRUE(kept.array().first().toObject().value(u"notes"_s).isNull()) << "nor changed anything";
    // Sent without an account, unlike the requests in the table.
    EXPECT_EQ(client
                  ->rest("POST", u"/rest/v1/rpc/check_invite_code"_s,
                      QJsonObject { { u"p_code"_s, client->inviteCode(admin) } })
                  .status,
        200)
        << "the invite check stays open to anyone";

    ASSERT_EQ(setActive(true), 204);
    expectAnswers("active again", &Case::activeStatus, &Case::activeRows);
}

} // namespace
