// A token answer's lifetime of any size or sign: the session's expiry stays a sane number, and
// a lifetime that is no number makes no session.

#include "platform/supabase/supabase_session.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

QJsonObject answerLasting(const QJsonValue &expiresIn)
{
    QJsonObject answer = QJsonDocument::fromJson(R"({"access_token":"aaa.bbb.ccc","token_type":"bearer",
        "refresh_token":"r1","user":{"id":"u1","email":"a@b.c"}})")
                             .object();
    answer.insert(u"expires_in"_s, expiresIn);
    return answer;
}

TEST(SessionLifetime, LifetimeIsTakenOnlyWhenFiniteAndHeldToBounds)
{
    constexpr qint64 now = 1'800'000'000;
    constexpr qint64 week = 7 * 24 * 3600;
    const struct
    {
        const char *name;
        QJsonValue expiresIn;
        std::optional<qint64> lifetime;
    } cases[] = {
        { "an hour", 3600, 3600 },
        { "1e300", 1e300, week },
        { "2^63-1", double(std::numeric_limits<qint64>::max()), week },
        { "negative: not every request refreshes first", -3600, 120 },
        { "zero", 0, 120 },
        { "infinity is written as null in JSON", QJsonValue(std::numeric_limits<double>::infinity()),
            std::nullopt },
        { "a text", u"3600"_s, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = SupabaseSession::fromTokenAnswer(answerLasting(c.expiresIn), now);
        ASSERT_EQ(session.has_value(), c.lifetime.has_value());
        if (!session)
            continue;
        EXPECT_EQ(session->expiresAt - now, *c.lifetime);
        EXPECT_FALSE(session->expiresWithin(90, now));
        // And it reads back as stored.
        const auto restored = SupabaseSession::fromStoredText(session->toStoredText());
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->expiresAt, session->expiresAt);
    }
    // A stored expiry past what an integer holds is no stored session.
    EXPECT_FALSE(SupabaseSession::fromStoredText(
        uR"({"access_token":"a","refresh_token":"r","expires_at":1e300,"user":{"id":"u1"}})"_s));
}

} // namespace
} // namespace tovira
