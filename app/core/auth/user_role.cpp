/*
 * Converts between roles and their text; fromString compares against name(), so each spelling
 * stands in one place and the two directions cannot drift apart.
 */
#include "core/auth/user_role.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

UserRole UserRoleX::fromString(QStringView text)
{
    for (const auto role : { UserRole::admin, UserRole::doctor, UserRole::receptionist }) {
        if (text == name(role))
            return role;
    }
    return UserRole::receptionist;
}

QString UserRoleX::name(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return u"admin"_s;
    case UserRole::doctor:
        return u"doctor"_s;
    // Falls to the last return, which also serves values outside the enumerators.
    case UserRole::receptionist:
        break;
    }
    return u"receptionist"_s;
}

} // namespace tovira
