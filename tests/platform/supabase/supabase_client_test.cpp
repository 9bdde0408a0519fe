#include "core/errors/app_exception.h"
#include "platform/supabase/standin_accounts.h"

#include <QCborArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

// Fixes the second argument of the shared helper, so that tests in this file pass just the task.
// The task is moved because QCoro tasks cannot be copied.
template<typename T>
BackendFailure failureOf(QCoro::Task<T> task)
{
    return test::failureOf(std::move(task), BackendFailure::rest(u"none"_s));
}

// Parses the stored text, moves the expiry ten seconds into the past and writes it out again, so
// the stored format is left to SupabaseSession. An empty `refreshToken` keeps the stored one. The
// text must hold a readable session, as the result is dereferenced at once.
QByteArray expiredCopy(const QString &storedText, QString refreshToken = {})
{
    auto session = SupabaseSession::fromStoredText(storedText);
    session->expiresAt = QDateTime::currentSecsSinceEpoch() - 10;
    if (!refreshToken.isEmpty())
        session->refreshToken = refreshToken;
    return session->toStoredText().toUtf8();
}

// The first client goes out of scope before the second is built, so the store's text is all that
// links them. A count of zero shows that initialize() takes the user from that text; the profile
// read then shows that the server accepts the restored token.
TEST(SupabaseClient, StoredSessionIsCurrentBeforeAnyRequest)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    test::MemorySessionStore store;
    QString userId;
    {
        SupabaseClient first(test::standInOptions(*standIn, &store));
        userId = test::signUpOn(first, u"Ayesha Khan"_s, u"Resume Clinic"_s).userId;
    }
    ASSERT_TRUE(store.text);

    SupabaseClient second(test::standInOptions(*standIn, &store));
    int requests = 0;
    // Connected before initialize(), so that a request sent during the restore would be counted
    // too.
    QObject::connect(&second, &SupabaseClient::requestStarted, [&](const HttpRequest &) { ++requests; });
    await(second.initialize());
    ASSERT_TRUE(second.auth().currentUser());
    EXPECT_EQ(second.auth().currentUser()->id, userId);
    EXPECT_EQ(requests, 0);

    const QCborValue profile = await(second.from(u"profiles"_s).select().eq(u"id"_s, userId).single().get());
    EXPECT_EQ(profile.toMap().value(u"full_name"_s).toString(), u"Ayesha Khan"_s);
}

// Three calls find the same expired token and have to share one refresh. The expected traffic is
// four requests: one to the token route and three table reads.
TEST(SupabaseClient, ExpiredTokenIsRefreshedOnceForThreeConcurrentCalls)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    test::MemorySessionStore store;
    QString userId;
    QString oldRefreshToken;
    {
        SupabaseClient first(test::standInOptions(*standIn, &store));
        userId = test::signUpOn(first, u"Bilal Ahmed"_s, u"Refresh Clinic"_s).userId;
        // Kept to show below that the refresh stored a new token and not merely a later expiry.
        oldRefreshToken = first.auth().currentSession()->refreshToken;
    }
    store.text = QString::fromUtf8(expiredCopy(*store.text));
    // The sign-up has already written to the store. Counting from zero makes the single refresh
    // show as exactly one write.
    store.persisted = 0;

    SupabaseClient client(test::standInOptions(*standIn, &store));
    await(client.initialize());
    int refreshes = 0;
    int restCalls = 0;
    // No password sign-in happens from here on, so a request to the token route can only be a
    // refresh.
    QObject::connect(&client, &SupabaseClient::requestStarted, [&](const HttpRequest &request) {
        if (request.url.path().endsWith(u"/auth/v1/token"_s))
            ++refreshes;
        else
            ++restCalls;
    });

    // QCoro tasks run as soon as they are created, so all three calls are under way before the
    // first await. Awaiting each one where it is made would let the first finish its refresh, and
    // the other two would find a valid token.
    auto one = client.from(u"profiles"_s).select().eq(u"id"_s, userId).single().get();
    auto two = client.from(u"clinics"_s).select().get();
    auto three = client.from(u"patients"_s).select().limit(1).get();
    EXPECT_TRUE(await(std::move(one)).isMap());
    // The query has no filter, yet the account sees just the one clinic its own sign-up created.
    EXPECT_EQ(await(std::move(two)).toArray().size(), 1);
    EXPECT_TRUE(await(std::move(three)).isArray());

    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(restCalls, 3);
    EXPECT_EQ(store.persisted, 1);
    const auto stored = SupabaseSession::fromStoredText(*store.text);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->refreshToken, oldRefreshToken);
    // The store and the live session must agree, or the next start would refresh with a different
    // token from the one in use.
    EXPECT_EQ(stored->refreshToken, client.auth().currentSession()->refreshToken);
    EXPECT_GT(stored->expiresAt, QDateTime::currentSecsSinceEpoch());
}

// Shifts the client's clock two hours each way. Take a lifetime of 3600 seconds and an offset of
// +7200: an expiry on the server's clock would already lie 3600 seconds back, and calls would keep
// refreshing. Counted from receipt on the client's own clock, it lies 3600 seconds ahead, and no
// refresh is due.
TEST(SupabaseClient, ClockHoursOffRefreshesNoTokenBeforeItsLifetimeIsUp)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    for (const qint64 offset : { qint64(7200), qint64(-7200) }) {
        SCOPED_TRACE(offset);
        test::MemorySessionStore store;
        SupabaseClientOptions options = test::standInOptions(*standIn, &store);
        options.nowSeconds = [offset] { return QDateTime::currentSecsSinceEpoch() + offset; };
        SupabaseClient client(options);
        const QString userId = test::signUpOn(client, u"Hina Shah"_s, u"Clock Clinic"_s).userId;
        int tokenRequests = 0;
        QObject::connect(&client, &SupabaseClient::requestStarted, [&](const HttpRequest &request) {
            if (request.url.path().endsWith(u"/auth/v1/token"_s))
                ++tokenRequests;
        });
        // Repeated, so that a refresh on every call would stand out in the count and not pass for
        // a single one.
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(
                await(client.from(u"profiles"_s).select().eq(u"id"_s, userId).single().get()).isMap());
        EXPECT_EQ(tokenRequests, 0);
        // The same holds for the session read back from the store.
        SupabaseClient restored(options);
        // `options` is reused, so this client runs on the same shifted clock and reads the session
        // that the first client stored.
        await(restored.initialize());
        QObject::connect(&restored, &SupabaseClient::requestStarted, [&](const HttpRequest &request) {
            if (request.url.path().endsWith(u"/auth/v1/token"_s))
                ++tokenRequests;
        });
        EXPECT_TRUE(await(restored.from(u"clinics"_s).select().get()).isArray());
        EXPECT_EQ(tokenRequests, 0);
    }
}

// The planted session is expired and carries a refresh token the server does not know. The table
// read therefore fails with the refresh's auth failure, and the session is dropped from memory and
// store alike. An unreachable server, tested below, must not have that effect.
TEST(SupabaseClient, RefusedRefreshEndsTheSessionAndFailsTheCall)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    test::MemorySessionStore store;
    {
        SupabaseClient first(test::standInOptions(*standIn, &store));
        test::signUpOn(first, u"Zara Malik"_s, u"Refused Clinic"_s);
    }
    store.text = QString::fromUtf8(expiredCopy(*store.text, u"unknown-refresh-token"_s));

    SupabaseClient client(test::standInOptions(*standIn, &store));
    await(client.initialize());
    int signedOut = 0;
    // Connected after initialize(), so the count covers the failing call alone.
    QObject::connect(&client.auth(), &SupabaseAuth::signedOut, [&] { ++signedOut; });
    const BackendFailure failure = failureOf(client.from(u"clinics"_s).select().get());
    EXPECT_EQ(failure.kind, BackendFailure::Kind::Auth);
    EXPECT_EQ(failure.httpStatus, 400);
    EXPECT_FALSE(client.auth().currentSession());
    // An entry left behind would make the next start try the same refused token again.
    EXPECT_FALSE(store.text);
    EXPECT_EQ(signedOut, 1);
}

// The session was received 7200 seconds ago with a lifetime of 3600, so it ran out an hour ago and
// the read needs a refresh first. That refresh meets a closed port. No answer says nothing about
// whether the refresh token is still good, so the user must stay signed in.
TEST(SupabaseClient, UnreachableServerKeepsAnExpiredSession)
{
    const quint16 port = test::closedLocalPort();
    auto session = SupabaseSession::fromTokenAnswer(
        QJsonDocument::fromJson(R"({"access_token":"a.b.c","refresh_token":"r1","expires_in":3600,
            "user":{"id":"u1","email":"a@b.c"}})")
            .object(),
        QDateTime::currentSecsSinceEpoch() - 7200);
    test::MemorySessionStore store;
    store.text = session->toStoredText();

    SupabaseClientOptions options;
    options.url = QUrl(u"http://supabase.localhost:%1"_s.arg(port));
    options.anonKey = u"key"_s;
    options.sessionStore = &store;
    SupabaseClient client(options);
    await(client.initialize());

    const BackendFailure failure = failureOf(client.from(u"patients"_s).select().get());
    EXPECT_EQ(failure.kind, BackendFailure::Kind::Network);
    EXPECT_TRUE(client.auth().currentSession());
    // Comparing the whole text shows that the entry was neither removed nor rewritten.
    EXPECT_EQ(store.text, session->toStoredText());
}

// One account goes through sign-out, a wrong password, a right one and a password change. The
// steps build on each other: the sign-out empties the session first, so the later sign-ins start
// without one.
TEST(SupabaseClient, AuthFailuresCarryTheServerCode)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    test::MemorySessionStore store;
    SupabaseClient client(test::standInOptions(*standIn, &store));
    const test::TestAccount account = test::signUpOn(client, u"Sana Tariq"_s, u"Auth Clinic"_s);
    await(client.auth().signOut());
    EXPECT_FALSE(client.auth().currentSession());
    EXPECT_FALSE(store.text);

    const BackendFailure wrong
        = failureOf(client.auth().signInWithPassword(account.email, u"not-the-password"_s));
    EXPECT_EQ(wrong.kind, BackendFailure::Kind::Auth);
    EXPECT_EQ(wrong.code, u"invalid_credentials"_s);
    EXPECT_EQ(AppException::fromSupabase(wrong).message(), u"Incorrect email or password."_s);

    const AuthResponse signedIn = await(client.auth().signInWithPassword(account.email, account.password));
    ASSERT_TRUE(signedIn.user);
    EXPECT_EQ(signedIn.user->id, account.userId);
    EXPECT_EQ(await(client.auth().getUser()).id, account.userId);
    const SupabaseUser updated = await(client.auth().updateUser(R"({"password":"another-pass-2"})"));
    EXPECT_EQ(updated.id, account.userId);
    // Signing out and in again with the new password is what shows that the update took hold; the
    // answer to updateUser() only names the user.
    await(client.auth().signOut());
    await(client.auth().signInWithPassword(account.email, u"another-pass-2"_s));
}

// Looks at the raw request body, since the metadata is handed over as finished JSON text and has
// to arrive unchanged.
TEST(SupabaseClient, SignUpSendsTheMetadataAsGivenWithAPkceChallenge)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    QByteArray body;
    QObject::connect(&client, &SupabaseClient::requestStarted, [&](const HttpRequest &request) {
        // signUpOn() also reads the profile after the sign-up. Without the path check that later
        // request would overwrite the captured body.
        if (request.url.path().endsWith(u"/signup"_s))
            body = request.body;
    });
    test::signUpOn(client, u"Sana Tariq"_s, u"Pkce Clinic"_s);

    // A comparison of bytes, so key order and spacing count: the keys stand in the order in which
    // signUpOn() adds them.
    EXPECT_TRUE(body.contains(
        R"("data":{"full_name":"Sana Tariq","signup_mode":"create_clinic","clinic_name":"Pkce Clinic"})"))
        << body.constData();
    // A SHA-256 digest has 32 bytes, or 256 bits. At six bits a character, base64url without
    // padding needs 43 characters.
    const QRegularExpression challenge(
        uR"("code_challenge":"[A-Za-z0-9_-]{43}","code_challenge_method":"s256")"_s);
    EXPECT_TRUE(challenge.match(QString::fromUtf8(body)).hasMatch()) << body.constData();
}

TEST(SupabaseClient, TableAndProcedureAnswers)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    const test::TestAccount account = test::signUpOn(client, u"Omar Farooq"_s, u"Rest Clinic"_s);

    // A random id matches no row, and single() demands exactly one, so an empty result becomes a
    // failure here.
    const BackendFailure none = failureOf(client.from(u"profiles"_s)
                                              .select()
                                              .eq(u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces))
                                              .single()
                                              .get());
    EXPECT_EQ(none.kind, BackendFailure::Kind::Rest);
    EXPECT_EQ(none.code, u"PGRST116"_s);
    EXPECT_EQ(none.httpStatus, 406);

    // The code is PostgreSQL's own for text that does not convert to the column's type; it must
    // reach the caller unchanged.
    const BackendFailure badUuid
        = failureOf(client.from(u"profiles"_s).select().eq(u"id"_s, u"not-a-uuid"_s).get());
    EXPECT_EQ(badUuid.code, u"22P02"_s);

    // The same miss as with single() above, but maybeSingle() answers null instead of failing.
    EXPECT_TRUE(await(client.from(u"profiles"_s)
                          .select()
                          .eq(u"id"_s, u"%1"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
                          .maybeSingle()
                          .get())
                    .isNull());

    const QCborValue clinic
        = await(client.from(u"clinics"_s).select().eq(u"id"_s, account.clinicId).single().get());
    const QString code = clinic.toMap().value(u"invite_code"_s).toString();
    // The procedure answers with a bare JSON `true`, not with an object or a row, so the decoded
    // value is compared directly.
    EXPECT_EQ(await(client.rpc(u"check_invite_code"_s, JsonObjectBuilder().add(u"p_code"_s, code).toJson())),
        QCborValue(true));
    // A wrong code arrives as a failure and not as `false`, so callers have to handle the error
    // path to show the message.
    const BackendFailure wrongCode = failureOf(
        client.rpc(u"check_invite_code"_s, JsonObjectBuilder().add(u"p_code"_s, u"ZZZZZZZZ"_s).toJson()));
    EXPECT_EQ(AppException::fromSupabase(wrongCode).message(),
        u"That invite code is invalid. Check it with your clinic admin."_s);
}

// Storage reports two statuses that can differ: a duplicate upload comes with HTTP status 400
// while its code says 409. Callers that want to tell a duplicate from a missing file have to look
// at `code`.
TEST(SupabaseClient, StorageFailuresCarryTheLogicalStatus)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    const test::TestAccount account = test::signUpOn(client, u"Hina Raza"_s, u"Storage Clinic"_s);
    const QString path = account.clinicId + u"/p1/r1_scan.pdf"_s;
    StorageUploadOptions options;
    options.contentType = u"application/pdf"_s;

    EXPECT_EQ(
        await(client.storage(u"lab-reports"_s).upload(path, "%PDF-1", options)), u"lab-reports/"_s + path);
    // The same path with other bytes must be refused, not replace the first file.
    const BackendFailure duplicate
        = failureOf(client.storage(u"lab-reports"_s).upload(path, "%PDF-2", options));
    EXPECT_EQ(duplicate.kind, BackendFailure::Kind::Storage);
    EXPECT_EQ(duplicate.code, u"409"_s);
    EXPECT_EQ(duplicate.httpStatus, 400);

    const BackendFailure missing = failureOf(
        client.storage(u"lab-reports"_s).createSignedUrl(account.clinicId + u"/p1/none.pdf"_s, 60));
    EXPECT_EQ(missing.code, u"404"_s);
}

} // namespace
} // namespace tovira
