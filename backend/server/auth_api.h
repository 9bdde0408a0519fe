#pragma once

#include "http_exchange.h"
#include "service_context.h"

namespace tovira::standin {

/// The account service under /auth/v1: sign-up, the password and refresh-token grants,
/// the current user, and sign-out. Users live in the database's auth schema.
class AuthApi
{
public:
    explicit AuthApi(ServiceContext context);

    HttpReply handle(const HttpRequestView &request, const QString &subPath);

private:
    struct Caller
    {
        QString userId;
        QString sessionId;
    };

    HttpReply signUp(const HttpRequestView &request);
    HttpReply token(const HttpRequestView &request);
    HttpReply passwordGrant(const QJsonObject &body);
    HttpReply refreshGrant(const QJsonObject &body);
    HttpReply getUser(const HttpRequestView &request);
    HttpReply updateUser(const HttpRequestView &request);
    HttpReply logout(const HttpRequestView &request);

    /// The signed-in caller of /user and /logout, or throws the protocol's refusal.
    Caller authenticate(const HttpRequestView &request);
    /// Opens a session for the user and answers with its tokens.
    HttpReply newSession(const QString &userId);
    /// Issues a refresh token in a session, child of `parentHash` when given.
    QByteArray issueRefreshToken(
        const QString &userId, const QString &sessionId, const QByteArray &parentHash);
    HttpReply sessionReply(const QString &userId, const QString &sessionId, const QByteArray &refreshToken);
    QJsonObject userJson(const QString &userId);

    ServiceContext _context;
    bool _versionedErrors = false;
};

} // namespace tovira::standin
