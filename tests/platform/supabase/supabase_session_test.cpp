/*
 * Checks how a session is made from a token answer and how it survives the trip through its stored
 * text. The tests pass in JSON and a fixed `now`, so apart from the code under test no clock,
 * network or store plays a part.
 */
#include "platform/supabase/supabase_session.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// A complete answer without expires_at. Each call parses a new object, so a test can add or remove
// a key without touching the others.
QJsonObject tokenAnswer()
{
    return QJsonDocument::fromJson(R"({"access_token":"aaa.bbb.ccc","token_type":"bearer","expires_in":3600,
        "refresh_token":"r1","user":{"id":"u1","email":"a@b.c","user_metadata":{"full_name":"Ayesha Khan"},
        "identities":[{"id":"u1","provider":"email"}]}})")
        .object();
}

TEST(SupabaseSession, TokenAnswerWithoutExpiresAtExpiresAfterExpiresIn)
{
    const auto session = SupabaseSession::fromTokenAnswer(tokenAnswer(), 1'000'000);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->expiresAt, 1'003'600);
    EXPECT_EQ(session->user.id, u"u1"_s);
    EXPECT_EQ(session->user.userMetadata.value("full_name"_L1).toString(), u"Ayesha Khan"_s);
    // Pins the margin from both sides: 89 seconds before expiry counts as within 90, 91 seconds
    // before does not.
    EXPECT_TRUE(session->expiresWithin(90, 1'003'600 - 89));
    EXPECT_FALSE(session->expiresWithin(90, 1'003'600 - 91));

    QJsonObject withoutRefresh = tokenAnswer();
    withoutRefresh.remove("refresh_token"_L1);
    EXPECT_FALSE(SupabaseSession::fromTokenAnswer(withoutRefresh, 0)) << "a bare user is no session";
}

TEST(SupabaseSession, ExpiryIsTheLifetimeFromReceiptOnThisMachinesClock)
{
    // The server's expires_at is on its own clock; this machine's may be hours off either way.
    const qint64 now = 1'000'000;
    // With the server two hours behind, its expires_at is 992,800 + 3600 = 996,400, which is
    // already past at `now`. The session must still expire at 1,003,600.
    for (const qint64 serverNow : { now, now - 7200, now + 7200 }) {
        SCOPED_TRACE(serverNow);
        QJsonObject answer = tokenAnswer();
        answer.insert("expires_at"_L1, double(serverNow + 3600));
        const auto session = SupabaseSession::fromTokenAnswer(answer, now);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->expiresAt, now + 3600);
        EXPECT_FALSE(session->expiresWithin(90, now + 60));
        EXPECT_TRUE(session->expiresWithin(90, now + 3600 - 60));
    }
}

TEST(SupabaseSession, StoredTextKeepsTokensExpiryAndUserOnly)
{
    const auto session = SupabaseSession::fromTokenAnswer(tokenAnswer(), 1'000'000);
    const QString text = session->toStoredText();
    EXPECT_FALSE(text.contains(u"Ayesha"_s)) << "metadata stays out of the stored entry";
    EXPECT_FALSE(text.contains(u"identities"_s));

    const auto restored = SupabaseSession::fromStoredText(text);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->accessToken, session->accessToken);
    EXPECT_EQ(restored->refreshToken, u"r1"_s);
    EXPECT_EQ(restored->expiresAt, session->expiresAt);
    EXPECT_EQ(restored->user.id, u"u1"_s);
    EXPECT_EQ(restored->user.email, u"a@b.c"_s);
}

// Whatever cannot be restored in full yields no session, not a partly filled one.
TEST(SupabaseSession, UnreadableStoredTextIsNoSession)
{
    // The last two are valid JSON that lacks one part each: first the user, then expires_at.
    for (const auto *text :
        { "", "{}", "not json", R"({"access_token":"a","refresh_token":"r","expires_at":1})",
            R"({"access_token":"a","refresh_token":"r","user":{"id":"u"}})" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SupabaseSession::fromStoredText(QString::fromUtf8(text)));
    }
}

} // namespace
} // namespace tovira
