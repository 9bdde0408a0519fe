#include "service_context.h"

#include <QJsonDocument>

namespace tovira::standin {

void runAsCaller(
    PgConnection &db, const QByteArray &role, const QJsonObject &claims, const std::function<bool()> &work)
{
    // The role is one of a fixed set chosen by the server, never the caller's text.
    Q_ASSERT(role == "anon" || role == "authenticated" || role == "service_role" || role == "auth_admin"
        || role == "storage_admin");
    try {
        db.exec("begin");
        db.exec("set local role " + role);
        db.exec("select set_config('request.jwt.claims', $1, true)",
            { QJsonDocument(claims).toJson(QJsonDocument::Compact) });
        const bool keep = work();
        db.exec(keep ? "commit" : "rollback");
    } catch (...) {
        db.rollbackQuietly();
        throw;
    }
}

} // namespace tovira::standin
