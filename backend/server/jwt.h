#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace tovira::standin {

/// Compares secrets without telling by the time taken how much of them matched.
[[nodiscard]] bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

/// HS256 JSON Web Tokens: signing and checking with one secret.
class Jwt
{
public:
    enum class Problem { None, Malformed, BadSignature, Expired, NotYetValid };

    struct Verified
    {
        Problem problem = Problem::None;
        QJsonObject claims;
        QString text; ///< what went wrong, as the library of the real service words it
    };

    explicit Jwt(QByteArray secret);

    [[nodiscard]] QByteArray sign(const QJsonObject &claims) const;
    /// Checks the signature and the time claims with the given leeway in seconds.
    [[nodiscard]] Verified verify(const QByteArray &token, qint64 leewaySeconds = 30) const;

private:
    QByteArray _secret;
};

} // namespace tovira::standin
