#pragma once

#include "http_exchange.h"
#include "jwt.h"
#include "pg_connection.h"
#include "schema_catalog.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>

namespace tovira::standin {

/// Settings that a test may change at run time through the control interface.
struct ServerSettings
{
    int maxRows = 1000;
    int accessTokenLifetime = 3600;
    /// How long a rotated refresh token may be presented again (a client that lost the answer
    /// of its refresh); 0: never.
    int refreshReuseInterval = 0;
    /// Values for single users (by id), so that a test can change its own while other tests
    /// run against the same server.
    QHash<QString, int> maxRowsByUser;
    QHash<QString, int> refreshReuseIntervalByUser;
    QHash<QString, int> accessTokenLifetimeByUser;
    HttpLimits http;
    QString baseUrl; ///< e.g. "http://supabase.localhost:PORT", known once listening

    [[nodiscard]] int maxRowsFor(const QString &user) const { return maxRowsByUser.value(user, maxRows); }
    [[nodiscard]] int accessTokenLifetimeFor(const QString &user) const
    {
        return accessTokenLifetimeByUser.value(user, accessTokenLifetime);
    }
    [[nodiscard]] int refreshReuseIntervalFor(const QString &user) const
    {
        return refreshReuseIntervalByUser.value(user, refreshReuseInterval);
    }
};

/// What every service of the stand-in shares: the database, the schema, the signing key.
struct ServiceContext
{
    PgConnection &db;
    SchemaCatalog &catalog;
    Jwt &jwt;
    ServerSettings &settings;
};

/// A PostgREST-style error answer: {code, message, details, hint} with its HTTP status.
struct RestError : std::exception
{
    int status = 400;
    QString code;
    QString message;
    QString details;
    QString hint;
    RestError(int s, QString c, QString m, QString d = {}, QString h = {})
        : status(s)
        , code(std::move(c))
        , message(std::move(m))
        , details(std::move(d))
        , hint(std::move(h))
    {
    }
    const char *what() const noexcept override { return "REST error"; }
};

/// Runs `work` in one transaction as `role` with `claims` set as the request's claims, so
/// that row-level security, triggers and constraints see the caller. `work` returns false
/// to have the transaction rolled back. PgError passes through after a rollback.
void runAsCaller(
    PgConnection &db, const QByteArray &role, const QJsonObject &claims, const std::function<bool()> &work);

} // namespace tovira::standin
