/*
 * Signs claims as HS256 JSON Web Tokens and checks such tokens against the same secret. Both
 * directions share signature(), which works on the encoded text of header and payload, so verify()
 * needs no re-encoding. verify() stops at the first problem it meets and reads no claims before
 * the signature has matched.
 */
#include "jwt.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

namespace {

// Signing and checking must use the same variant, since signatures are compared as encoded text;
// one with "=" padding would not match.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray &input, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(input, secret, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

} // namespace

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length instead of stopping at the first, so the time
    // taken does not tell where the inputs differ.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Jwt::Jwt(QByteArray secret)
    : _secret(std::move(secret))
{
}

QByteArray Jwt::sign(const QJsonObject &claims) const
{
    const QByteArray header = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    const QByteArray input = header + '.' + payload;
    return input + '.' + signature(input, _secret);
}

Jwt::Verified Jwt::verify(const QByteArray &token, qint64 leewaySeconds) const
{
    Verified out;
    // An empty token still counts as one part, so the text then says "got 1".
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        out.problem = Problem::Malformed;
        out.text = u"Expected 3 parts in JWT; got %1"_s.arg(parts.size());
        return out;
    }
    const auto header
        = QJsonDocument::fromJson(QByteArray::fromBase64(parts[0], QByteArray::Base64UrlEncoding));
    // The algorithm is fixed here and not chosen by the token, so "none" or any other name is
    // refused before the signature is looked at.
    if (!header.isObject() || header.object().value(u"alg"_s).toString() != u"HS256"_s) {
        out.problem = Problem::Malformed;
        out.text = u"No suitable key or wrong key type"_s;
        return out;
    }
    if (!equalInConstantTime(signature(parts[0] + '.' + parts[1], _secret), parts[2])) {
        out.problem = Problem::BadSignature;
        out.text = u"JWT cryptographic operation failed"_s;
        return out;
    }
    const auto payload
        = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding));
    if (!payload.isObject()) {
        out.problem = Problem::Malformed;
        out.text = u"JWT payload is not an object"_s;
        return out;
    }
    // The claims are filled in before the time checks, so an expired token still hands them to the
    // caller.
    out.claims = payload.object();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonValue exp = out.claims.value(u"exp"_s);
    // With exp 1000 and a leeway of 30, the token passes up to second 1030 and is expired from
    // 1031.
    if (exp.isDouble() && static_cast<qint64>(exp.toDouble()) + leewaySeconds < now) {
        out.problem = Problem::Expired;
        out.text = u"JWT expired"_s;
        return out;
    }
    const QJsonValue nbf = out.claims.value(u"nbf"_s);
    const QJsonValue iat = out.claims.value(u"iat"_s);
    // The leeway works the other way here: an nbf or iat of 1000 with 30 seconds passes from
    // second 970 on.
    if ((nbf.isDouble() && static_cast<qint64>(nbf.toDouble()) - leewaySeconds > now)
        || (iat.isDouble() && static_cast<qint64>(iat.toDouble()) - leewaySeconds > now)) {
        out.problem = Problem::NotYetValid;
        out.text = u"JWT issued at future"_s;
    }
    return out;
}

} // namespace tovira::standin
