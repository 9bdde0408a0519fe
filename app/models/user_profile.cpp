#include "models/user_profile.h"

#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

UserProfile UserProfile::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return UserProfile(Fields {
        .id = r.requiredText(u"id"_s),
        .fullName = r.requiredText(u"full_name"_s),
        .email = r.requiredText(u"email"_s),
        .phone = r.optionalText(u"phone"_s),
        .role = UserRoleX::fromString(r.requiredText(u"role"_s)),
        .isActive = r.flagOr(u"is_active"_s, true),
        .darkMode = r.flagOr(u"dark_mode"_s, false),
        .notificationsEnabled = r.flagOr(u"notifications_enabled"_s, true),
        .clinicId = r.requiredText(u"clinic_id"_s),
    });
}

} // namespace tovira
