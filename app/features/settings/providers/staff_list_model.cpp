/*
 * Maps the fields of a staff record to the role names QML reads. The user role goes through
 * UserRoleX::name, so QML gets text and not an enum value.
 */
#include "features/settings/providers/staff_list_model.h"

namespace tovira {

const ListRoles<UserProfile> &StaffListModel::roles() const
{
    // Built once, on the first call, and shared by all instances.
    static const ListRoles<UserProfile> table { FullNameRole,
        {
            { IdRole, "id", &UserProfile::Fields::id },
            { FullNameRole, "fullName", &UserProfile::Fields::fullName },
            { EmailRole, "email", &UserProfile::Fields::email },
            { PhoneRole, "phone", &UserProfile::Fields::phone },
            // The role's stored name ("admin", "doctor", "receptionist").
            { RoleRole, "role", [](const UserProfile::Fields &f) { return UserRoleX::name(f.role); } },
            { IsActiveRole, "isActive", &UserProfile::Fields::isActive },
        } };
    return table;
}

} // namespace tovira
