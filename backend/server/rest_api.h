#pragma once

#include "http_exchange.h"
#include "service_context.h"

namespace tovira::standin {

/// The REST table and RPC interface under /rest/v1, run against the database as the caller.
class RestApi
{
public:
    explicit RestApi(ServiceContext context);

    /// `role` and `claims` come from the already verified token (anon key or user token).
    HttpReply handle(const HttpRequestView &request, const QString &subPath, const QByteArray &role,
        const QJsonObject &claims);

    /// Maps a PostgreSQL failure to the REST layer's status and body.
    static HttpReply errorReply(const PgError &error, const QByteArray &role);
    static HttpReply errorReply(const RestError &error);

private:
    HttpReply read(const SchemaCatalog::Table &table, const HttpRequestView &request, const QByteArray &role,
        const QJsonObject &claims, bool headOnly);
    HttpReply insert(const SchemaCatalog::Table &table, const HttpRequestView &request,
        const QByteArray &role, const QJsonObject &claims);
    HttpReply update(const SchemaCatalog::Table &table, const HttpRequestView &request,
        const QByteArray &role, const QJsonObject &claims);
    HttpReply call(const QString &function, const HttpRequestView &request, const QByteArray &role,
        const QJsonObject &claims);

    ServiceContext _context;
};

} // namespace tovira::standin
