/*
 * Looks a path up in two constexpr rule tables, whole paths first and path endings second. The
 * first rule that matches gives the answer for the role, and a path that matches none is open, so
 * a new restricted page needs its own row here.
 */
#include "core/auth/route_permissions.h"

#include <array>

namespace tovira {

namespace {

struct Rule
{
    QStringView path;
    bool admin;
    bool doctor;
    bool receptionist;

    [[nodiscard]] bool allows(UserRole role) const
    {
        switch (role) {
        case UserRole::admin:
            return admin;
        case UserRole::doctor:
            return doctor;
        case UserRole::receptionist:
            return receptionist;
        }
        // Reached only by a value outside the three enumerators, which is refused.
        return false;
    }
};

constexpr std::array exactPaths {
    Rule { u"/medicines", true, true, false },
    Rule { u"/billing", true, false, true },
    Rule { u"/reports", true, false, false },
    Rule { u"/doctors", true, false, false },
    Rule { u"/expenses", true, false, false },
    Rule { u"/pharmacy/dispense", true, false, true },
};

// Patient pages whose paths carry the patient's id; tried in this order.
constexpr std::array suffixes {
    Rule { u"/new-visit", true, true, false },
    Rule { u"/prescription", true, true, false },
};

} // namespace

bool RoutePermissions::canAccess(QStringView path, UserRole role)
{
    for (const auto &rule : exactPaths) {
        if (path == rule.path)
            return rule.allows(role);
    }
    // A path such as "/patients/42/new-visit" equals no exact path but ends with "/new-visit", so
    // a receptionist gets false.
    for (const auto &rule : suffixes) {
        if (path.endsWith(rule.path))
            return rule.allows(role);
    }
    return true;
}

} // namespace tovira
