/*
 * Decides, without any state of its own, whether a navigation must go elsewhere; an empty result
 * lets it stand.
 */
#include "routes/route_redirect.h"

#include "core/auth/route_permissions.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

std::optional<QString> RouteRedirect::global(const std::optional<UserProfile> &profile, QStringView path)
{
    const bool signInPage = path == u"/login" || path == u"/signup";
    if (!profile)
        return signInPage ? std::nullopt : std::optional(u"/login"_s);
    if (signInPage || !RoutePermissions::canAccess(path, profile->fields().role))
        return u"/dashboard"_s;
    return std::nullopt;
}

std::optional<QString> RouteRedirect::prescription(const QString &patientId, const QVariant &extra)
{
    // The stored type must be exactly QVariantMap: an extra that could merely be converted to one,
    // or none at all, leads to the patient's profile.
    if (extra.metaType() == QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    return QString(u"/patients/"_s + patientId);
}

} // namespace tovira
