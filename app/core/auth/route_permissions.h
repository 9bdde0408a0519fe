#pragma once

#include "core/auth/user_role.h"

#include <QStringView>

namespace tovira {

/// The role table of restricted pages, consulted by the router's redirect and every list of
/// navigation entries. Pages it does not name are open to every role.
class RoutePermissions
{
public:
    /// path: the location path as matched, without a query part.
    [[nodiscard]] static bool canAccess(QStringView path, UserRole role);
};

} // namespace tovira
