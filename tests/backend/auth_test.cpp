/*
 * Exercises the account service over HTTP: signing up by creating or joining a clinic, the
 * password and refresh grants, reading and changing the user, and logging out. Most tests first
 * make a clinic with its own admin and then use the tokens from that sign-up. Refusals are checked
 * by status and usually by error code or message, and often by a follow-up request that shows what
 * the refusal or change did to the session. The two helpers send the version header that selects
 * the newer error format, in which "code" is a string.
 */
#include "standin_client.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

class StandinAuth : public StandinTest
{
protected:
    // The grant type travels in the query and the credentials in the JSON body. Only the anon key
    // is sent, since the caller has no session to present yet.
    Reply token(const QString &grant, const QJsonObject &body)
    {
        return client->send("POST", u"/auth/v1/token?grant_type="_s + grant,
            QJsonDocument(body).toJson(QJsonDocument::Compact),
            { { "apikey", client->standIn().anonKey.toUtf8() }, { "Content-Type", "application/json" },
                { "X-Supabase-Api-Version", "2024-01-01" } });
    }

    // GET reads the user and PUT changes it. The bearer token alone tells the service which user
    // is meant, so a test can pass any token, even a malformed one.
    Reply user(const QByteArray &method, const QString &accessToken, const QJsonObject &body = {})
    {
        return client->send(method, u"/auth/v1/user"_s, QJsonDocument(body).toJson(QJsonDocument::Compact),
            { { "apikey", client->standIn().anonKey.toUtf8() },
                { "Authorization", "Bearer " + accessToken.toUtf8() }, { "Content-Type", "application/json" },
                { "X-Supabase-Api-Version", "2024-01-01" } });
    }
};

TEST_F(StandinAuth, CreateModeMakesClinicWithInviteCodeAndAdminProfile)
{
    const Account admin = client->createClinic(u"Alpha Clinic"_s);
    ASSERT_FALSE(admin.accessToken.isEmpty());

    // The Accept value asks for a single object instead of an array of one, so the fields can be
    // read through object().
    const Reply profile = client->rest("GET", u"/rest/v1/profiles?select=*&id=eq."_s + admin.userId, {},
        &admin, { { "Accept", "application/vnd.pgrst.object+json" } });
    ASSERT_EQ(profile.status, 200) << profile.body.constData();
    EXPECT_EQ(profile.object().value(u"role"_s).toString(), u"admin"_s);
    EXPECT_TRUE(profile.object().value(u"is_active"_s).toBool());
    // The profile holds the address in lower case, whatever case it was signed up with.
    EXPECT_EQ(profile.object().value(u"email"_s).toString(), admin.email.toLower());

    const Reply clinic = client->rest("GET", u"/rest/v1/clinics?select=*"_s, {}, &admin);
    // The query has no filter, so a single row also shows that the admin sees no clinic but its
    // own. The assertion guards the index 0 used below.
    ASSERT_EQ(clinic.array().size(), 1);
    EXPECT_EQ(clinic.array()[0].toObject().value(u"name"_s).toString(), u"Alpha Clinic"_s);
    EXPECT_TRUE(QRegularExpression(u"^[A-HJ-NP-Z2-9]{8}$"_s)
                    .match(clinic.array()[0].toObject().value(u"invite_code"_s).toString())
                    .hasMatch());
}

TEST_F(StandinAuth, JoinModeWithInviteCodeMakesSecondMemberOfThatClinic)
{
    const Account admin = client->createClinic();
    const QString code = client->inviteCode(admin);

    // The code is checked anonymously before the account is made.
    const Reply check
        = client->rest("POST", u"/rest/v1/rpc/check_invite_code"_s, QJsonObject { { u"p_code"_s, code } });
    EXPECT_EQ(check.status, 200) << check.body.constData();

    const Account member = client->joinClinic(code);
    EXPECT_EQ(member.clinicId, admin.clinicId);
    const Reply staff = client->rest(
        "GET", u"/rest/v1/profiles?select=id,role&clinic_id=eq."_s + admin.clinicId, {}, &admin);
    // The admin and the new member, both seen through the admin's token.
    EXPECT_EQ(staff.array().size(), 2);
    const Reply own = client->rest("GET", u"/rest/v1/profiles?select=role&id=eq."_s + member.userId, {},
        &member, { { "Accept", "application/vnd.pgrst.object+json" } });
    EXPECT_EQ(own.object().value(u"role"_s).toString(), u"receptionist"_s);
}

TEST_F(StandinAuth, WrongInviteCodeCreatesNoUserAndNamesTheCode)
{
    const Reply check = client->rest(
        "POST", u"/rest/v1/rpc/check_invite_code"_s, QJsonObject { { u"p_code"_s, u"ZZZZZZZZ"_s } });
    EXPECT_EQ(check.status, 400);
    EXPECT_TRUE(check.object().value(u"message"_s).toString().contains(u"invalid invite code"_s));

    const QString email = StandinClient::uniqueEmail();
    // Skips the anonymous check and signs up directly, so the sign-up itself has to refuse the
    // code.
    const Reply signUp = client->signUp(email, u"secret-pass"_s,
        { { u"full_name"_s, u"X"_s }, { u"signup_mode"_s, u"join_clinic"_s },
            { u"invite_code"_s, u"ZZZZZZZZ"_s } });
    EXPECT_EQ(signUp.status, 400);
    // Compared in lower case, so the capitals of the message do not matter here.
    EXPECT_TRUE(signUp.object().value(u"message"_s).toString().toLower().contains(u"invalid invite code"_s));

    // The same address and password would sign in if the refused sign-up had left a user behind.
    const Reply signIn = token(u"password"_s, { { u"email"_s, email }, { u"password"_s, u"secret-pass"_s } });
    EXPECT_EQ(signIn.status, 400);
    EXPECT_EQ(signIn.object().value(u"code"_s).toString(), u"invalid_credentials"_s);
}

TEST_F(StandinAuth, CreateModeWithoutClinicNameIsRefused)
{
    // A name of three spaces counts as missing, so the check has to look at the trimmed text.
    const Reply reply = client->signUp(StandinClient::uniqueEmail(), u"secret-pass"_s,
        { { u"full_name"_s, u"X"_s }, { u"signup_mode"_s, u"create_clinic"_s },
            { u"clinic_name"_s, u"   "_s } });
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(reply.object().value(u"message"_s).toString().contains(u"clinic name is required"_s));
}

TEST_F(StandinAuth, SignUpRefusesDuplicateAddressAndWeakPassword)
{
    const Account admin = client->createClinic();
    // The same address in capitals is still a duplicate: addresses are compared without regard to
    // case.
    const Reply again = client->signUp(admin.email.toUpper(), u"secret-pass"_s,
        { { u"signup_mode"_s, u"create_clinic"_s }, { u"clinic_name"_s, u"B"_s } });
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.object().value(u"code"_s).toString(), u"user_already_exists"_s);

    // Five characters are too few. The address is new, so the password is the only reason for the
    // refusal.
    const Reply weak = client->signUp(StandinClient::uniqueEmail(), u"12345"_s,
        { { u"signup_mode"_s, u"create_clinic"_s }, { u"clinic_name"_s, u"B"_s } });
    EXPECT_EQ(weak.status, 422);
    EXPECT_EQ(weak.object().value(u"code"_s).toString(), u"weak_password"_s);
    // The error code is repeated in a header, so a client can read it without parsing the body.
    EXPECT_EQ(weak.header("x-sb-error-code"), "weak_password");
}

TEST_F(StandinAuth, PasswordGrantChecksCredentials)
{
    const Account admin = client->createClinic();
    const Reply ok = token(u"password"_s, { { u"email"_s, admin.email }, { u"password"_s, admin.password } });
    ASSERT_EQ(ok.status, 200) << ok.body.constData();
    EXPECT_EQ(ok.object().value(u"token_type"_s).toString(), u"bearer"_s);
    // One hour in seconds, the lifetime in force when no setting changes it.
    EXPECT_EQ(ok.object().value(u"expires_in"_s).toInt(), 3600);
    EXPECT_EQ(ok.object().value(u"user"_s).toObject().value(u"id"_s).toString(), admin.userId);

    const Reply wrong = token(u"password"_s, { { u"email"_s, admin.email }, { u"password"_s, u"not-it"_s } });
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.object().value(u"message"_s).toString(), u"Invalid login credentials"_s);

    // Without the version header the legacy body carries the numeric status and "msg".
    const Reply legacy = client->send("POST", u"/auth/v1/token?grant_type=password"_s,
        QJsonDocument(QJsonObject { { u"email"_s, admin.email }, { u"password"_s, u"x"_s } }).toJson(),
        { { "apikey", client->standIn().anonKey.toUtf8() } });
    EXPECT_EQ(legacy.object().value(u"code"_s).toInt(), 400);
    EXPECT_EQ(legacy.object().value(u"error_code"_s).toString(), u"invalid_credentials"_s);
    EXPECT_EQ(legacy.object().value(u"msg"_s).toString(), u"Invalid login credentials"_s);
}

TEST_F(StandinAuth, RefreshRotatesAndAReusedTokenEndsTheSession)
{
    const Account admin = client->createClinic();
    // A refresh answers with a new refresh token and uses up the one presented.
    const Reply first = token(u"refresh_token"_s, { { u"refresh_token"_s, admin.refreshToken } });
    ASSERT_EQ(first.status, 200) << first.body.constData();
    const QString second = first.object().value(u"refresh_token"_s).toString();
    EXPECT_NE(second, admin.refreshToken);
    EXPECT_FALSE(first.object().value(u"access_token"_s).toString().isEmpty());

    // The rotated token again: a replay, so the whole session is refused.
    const Reply replay = token(u"refresh_token"_s, { { u"refresh_token"_s, admin.refreshToken } });
    EXPECT_EQ(replay.status, 400);
    EXPECT_EQ(replay.object().value(u"code"_s).toString(), u"refresh_token_already_used"_s);
    // This token was never used, yet it is refused too: the replay of its predecessor ended the
    // session that both belong to.
    const Reply afterReplay = token(u"refresh_token"_s, { { u"refresh_token"_s, second } });
    EXPECT_EQ(afterReplay.status, 400);

    // A token that was never issued gets a code of its own, apart from that of a reused one.
    const Reply unknown = token(u"refresh_token"_s, { { u"refresh_token"_s, u"abcdefabcdef"_s } });
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.object().value(u"code"_s).toString(), u"refresh_token_not_found"_s);
}

TEST_F(StandinAuth, WithAReuseIntervalTheParentOfTheActiveTokenStillWorks)
{
    // A client that lost the answer of its last refresh presents the previous token again.
    const Account admin = client->createClinic();
    // Without this setting the second use of the same token would be refused, as the test before
    // this one shows.
    ASSERT_EQ(client->setSettings({ { u"refresh_reuse_interval"_s, 10 } }, admin.userId), 204);
    ASSERT_EQ(token(u"refresh_token"_s, { { u"refresh_token"_s, admin.refreshToken } }).status, 200);
    const Reply again = token(u"refresh_token"_s, { { u"refresh_token"_s, admin.refreshToken } });
    ASSERT_EQ(again.status, 200) << again.body.constData();
    // The answer to the repeated refresh has to be usable itself, so its token is put through one
    // more refresh.
    EXPECT_EQ(token(u"refresh_token"_s,
                  { { u"refresh_token"_s, again.object().value(u"refresh_token"_s).toString() } })
                  .status,
        200);
}

TEST_F(StandinAuth, AccessTokenLifetimeIsASetting)
{
    const Account admin = client->createClinic();
    // Set before signing in, because the lifetime is fixed when a token is issued; the token from
    // the sign-up keeps its longer one.
    ASSERT_EQ(client->setSettings({ { u"access_token_lifetime"_s, 1 } }, admin.userId), 204);
    const Reply session
        = token(u"password"_s, { { u"email"_s, admin.email }, { u"password"_s, admin.password } });
    EXPECT_EQ(session.object().value(u"expires_in"_s).toInt(), 1);
    // A copy of the admin that differs only in its access token, so rest() can send the
    // short-lived one.
    Account shortLived = admin;
    shortLived.accessToken = session.object().value(u"access_token"_s).toString();
    // Past its expiry the token is refused by the account service; the REST layer allows
    // the usual 30 seconds of clock skew.
    EXPECT_TRUE(waitUntil([&] { return user("GET", shortLived.accessToken).status != 200; }));
    EXPECT_EQ(user("GET", shortLived.accessToken).status, 403);
    // Has to run soon after the expiry: with a lifetime of one second and 30 seconds of skew, the
    // token stops working here as well about 31 seconds after it was issued.
    EXPECT_EQ(client->rest("GET", u"/rest/v1/profiles?select=id"_s, {}, &shortLived).status, 200);
}

TEST_F(StandinAuth, GetUserAndLogout)
{
    const Account admin = client->createClinic();
    const Reply me = user("GET", admin.accessToken);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.object().value(u"id"_s).toString(), admin.userId);
    // The data given at sign-up comes back as the user's metadata.
    EXPECT_EQ(me.object().value(u"user_metadata"_s).toObject().value(u"signup_mode"_s).toString(),
        u"create_clinic"_s);

    EXPECT_EQ(user("GET", client->standIn().anonKey).status, 403); // no user in the anon key
    EXPECT_EQ(user("GET", u"not.a.token"_s).status, 403);

    const Reply out = client->send("POST", u"/auth/v1/logout"_s, {},
        { { "apikey", client->standIn().anonKey.toUtf8() },
            { "Authorization", "Bearer " + admin.accessToken.toUtf8() } });
    EXPECT_EQ(out.status, 204);
    // The access token has not expired yet. It is refused because its session is gone, which the
    // error code states.
    const Reply gone = user("GET", admin.accessToken);
    EXPECT_EQ(gone.status, 403);
    EXPECT_EQ(gone.object().value(u"code"_s).toString(), u"session_not_found"_s);
    // Logging out ends the refresh token along with the access token.
    EXPECT_EQ(token(u"refresh_token"_s, { { u"refresh_token"_s, admin.refreshToken } }).status, 400);
}

TEST_F(StandinAuth, PasswordChangeKeepsThisSessionAndEndsOthers)
{
    const Account admin = client->createClinic();
    // A second sign-in of the same user opens a second session, which the password change is
    // expected to end.
    const Reply other
        = token(u"password"_s, { { u"email"_s, admin.email }, { u"password"_s, admin.password } });
    const QString otherToken = other.object().value(u"access_token"_s).toString();

    EXPECT_EQ(
        user("PUT", admin.accessToken, { { u"password"_s, admin.password } }).status, 422); // same password
    // Too short. Both refused changes come first, so the old password still applies when the valid
    // change is made.
    EXPECT_EQ(user("PUT", admin.accessToken, { { u"password"_s, u"abc"_s } }).status, 422);
    ASSERT_EQ(user("PUT", admin.accessToken, { { u"password"_s, u"a-new-password"_s } }).status, 200);

    // The session that made the change goes on with its old token, while the other one is refused
    // on the next line.
    EXPECT_EQ(user("GET", admin.accessToken).status, 200);
    EXPECT_EQ(user("GET", otherToken).status, 403);
    // The new password signs in and the old one no longer does, so the change replaced it instead
    // of adding to it.
    EXPECT_EQ(
        token(u"password"_s, { { u"email"_s, admin.email }, { u"password"_s, u"a-new-password"_s } }).status,
        200);
    EXPECT_EQ(
        token(u"password"_s, { { u"email"_s, admin.email }, { u"password"_s, admin.password } }).status, 400);
}

} // namespace
