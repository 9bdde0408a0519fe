#include "platform/supabase/supabase_session.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// A token's lifetime as the client uses it. An answer of any other shape (1e300, 2^63-1, below
// zero, not a number) is held to these bounds: past them the conversion overflows, or every
// request would refresh the session first. A token that ends earlier is refused with 401, and
// the client refreshes and tries once more.
constexpr double shortestLifetimeSeconds = 120;
constexpr double longestLifetimeSeconds = 7 * 24 * 3600;

std::optional<qint64> lifetimeSeconds(const QJsonValue &expiresIn)
{
    if (!expiresIn.isDouble() || !std::isfinite(expiresIn.toDouble()))
        return std::nullopt;
    return qint64(std::clamp(expiresIn.toDouble(), shortestLifetimeSeconds, longestLifetimeSeconds));
}

} // namespace

std::optional<SupabaseUser> SupabaseUser::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value("id"_L1);
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    SupabaseUser user;
    user.id = id.toString();
    user.email = object.value("email"_L1).toString();
    user.userMetadata = object.value("user_metadata"_L1).toObject();
    user.raw = object;
    return user;
}

std::optional<SupabaseSession> SupabaseSession::fromTokenAnswer(const QJsonObject &answer, qint64 nowSeconds)
{
    const QJsonValue accessToken = answer.value("access_token"_L1);
    const QJsonValue refreshToken = answer.value("refresh_token"_L1);
    const std::optional<qint64> lifetime = lifetimeSeconds(answer.value("expires_in"_L1));
    if (!accessToken.isString() || !refreshToken.isString() || !lifetime)
        return std::nullopt;
    auto user = SupabaseUser::fromJson(answer.value("user"_L1).toObject());
    if (!user)
        return std::nullopt;

    SupabaseSession session;
    session.accessToken = accessToken.toString();
    session.refreshToken = refreshToken.toString();
    session.tokenType = answer.value("token_type"_L1).toString(u"bearer"_s);
    // Judged by this machine's clock from the lifetime, never by the server's expires_at: a
    // clock hours off would otherwise see every token as expired (or never expiring).
    session.expiresAt = nowSeconds + *lifetime;
    session.user = std::move(*user);
    return session;
}

QString SupabaseSession::toStoredText() const
{
    const QJsonObject user { { "id"_L1, this->user.id }, { "email"_L1, this->user.email } };
    const QJsonObject object { { "access_token"_L1, accessToken }, { "refresh_token"_L1, refreshToken },
        { "token_type"_L1, tokenType }, { "expires_at"_L1, double(expiresAt) }, { "user"_L1, user } };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<SupabaseSession> SupabaseSession::fromStoredText(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue accessToken = object.value("access_token"_L1);
    const QJsonValue refreshToken = object.value("refresh_token"_L1);
    const QJsonValue expiresAt = object.value("expires_at"_L1);
    // Written by this client, yet read as any stored text: a value past qint64 would overflow.
    if (!accessToken.isString() || !refreshToken.isString() || !expiresAt.isDouble()
        || !std::isfinite(expiresAt.toDouble()) || std::abs(expiresAt.toDouble()) > 1e15)
        return std::nullopt;
    auto user = SupabaseUser::fromJson(object.value("user"_L1).toObject());
    if (!user)
        return std::nullopt;
    user->raw = {};
    SupabaseSession session;
    session.accessToken = accessToken.toString();
    session.refreshToken = refreshToken.toString();
    session.tokenType = object.value("token_type"_L1).toString(u"bearer"_s);
    session.expiresAt = qint64(expiresAt.toDouble());
    session.user = std::move(*user);
    return session;
}

} // namespace tovira
