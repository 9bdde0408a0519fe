#include "models/user_profile.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace json_read {
inline constexpr auto role
    = [](const JsonRow &r, const QString &key) { return UserRoleX::fromString(r.requiredText(key)); };
} // namespace json_read

TOVIRA_IMPLEMENT_FROM_JSON(UserProfile, TOVIRA_USER_PROFILE_JSON)

} // namespace tovira
