#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tovira {

/// The backend's authentication user, as far as the application reads it.
struct SupabaseUser
{
    QString id;
    QString email;
    QJsonObject userMetadata;
    /// The whole user object as the server sent it (empty for a user restored from storage).
    QJsonObject raw;

    /// None when the object has no text `id`.
    [[nodiscard]] static std::optional<SupabaseUser> fromJson(const QJsonObject &object);
};

/// A signed-in session: tokens, expiry and user.
struct SupabaseSession
{
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    /// Unix seconds on this machine's clock at which the access token expires: the time the
    /// session was received plus its lifetime. Stored under "expires_at" as before.
    qint64 expiresAt = 0;
    SupabaseUser user;

    /// A session from a token answer (sign-in, sign-up, refresh) received at `nowSeconds`: needs
    /// access_token, refresh_token, expires_in and a user; it expires at now + expires_in.
    [[nodiscard]] static std::optional<SupabaseSession> fromTokenAnswer(
        const QJsonObject &answer, qint64 nowSeconds);

    /// The stored text form: tokens, expiry and the user's id and e-mail only, so that it fits
    /// secure stores that cap an entry at about 2.5 KB.
    [[nodiscard]] QString toStoredText() const;
    /// None when the text is not a stored session.
    [[nodiscard]] static std::optional<SupabaseSession> fromStoredText(const QString &text);

    [[nodiscard]] bool expiresWithin(qint64 seconds, qint64 nowSeconds) const
    {
        return expiresAt - nowSeconds < seconds;
    }
};

} // namespace tovira
