#pragma once

#include "core/auth/user_role.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

namespace json_read {
/// A role text; one it does not know is a receptionist.
inline constexpr auto role
    = [](const JsonRow &r, const QString &key) { return UserRoleX::fromString(r.requiredText(key)); };
} // namespace json_read

/// Every field of a UserProfile, in the order of the record's table.
struct UserProfileFields
{
    QString id {};
    QString fullName {};
    QString email {};
    std::optional<QString> phone {};
    UserRole role = UserRole::receptionist;
    bool isActive = true;
    bool darkMode = false;
    bool notificationsEnabled = true;
    QString clinicId {};

    bool operator==(const UserProfileFields &) const = default;
};

/// The signed-in user, or a member of the clinic's staff as listed for an admin.
class UserProfile : public SharedRecord<UserProfile, UserProfileFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::fullName, u"full_name", json_read::text),
        jsonField(&Fields::email, u"email", json_read::text),
        jsonField(&Fields::phone, u"phone", json_read::optionalText),
        jsonField(&Fields::role, u"role", json_read::role),
        jsonField(&Fields::isActive, u"is_active", json_read::flagOr(true)),
        jsonField(&Fields::darkMode, u"dark_mode", json_read::flagOr(false)),
        jsonField(&Fields::notificationsEnabled, u"notifications_enabled", json_read::flagOr(true)),
        jsonField(&Fields::clinicId, u"clinic_id", json_read::text),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::UserProfile, Q_RELOCATABLE_TYPE);
