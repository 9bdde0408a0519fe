#pragma once

#include "core/auth/user_role.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_USER_PROFILE_JSON(X)                                                                          \
    X(id, "id", text)                                                                                        \
    X(fullName, "full_name", text)                                                                           \
    X(email, "email", text)                                                                                  \
    X(phone, "phone", optionalText)                                                                          \
    X(role, "role", role)                                                                                    \
    X(isActive, "is_active", flagOr(true))                                                                   \
    X(darkMode, "dark_mode", flagOr(false))                                                                  \
    X(notificationsEnabled, "notifications_enabled", flagOr(true))                                           \
    X(clinicId, "clinic_id", text)

namespace tovira {

/// The signed-in user, or a member of the clinic's staff as listed for an admin.
class UserProfile
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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

        bool operator==(const Fields &) const = default;
    };

    UserProfile() = default;
    explicit UserProfile(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// From a profiles row; throws JsonFormatError when it does not fit.
    [[nodiscard]] static UserProfile fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return _f; }
    [[nodiscard]] const QString &id() const { return _f.id; }
    [[nodiscard]] const QString &fullName() const { return _f.fullName; }
    [[nodiscard]] const QString &email() const { return _f.email; }
    [[nodiscard]] const std::optional<QString> &phone() const { return _f.phone; }
    [[nodiscard]] UserRole role() const { return _f.role; }
    [[nodiscard]] bool isActive() const { return _f.isActive; }
    [[nodiscard]] bool darkMode() const { return _f.darkMode; }
    [[nodiscard]] bool notificationsEnabled() const { return _f.notificationsEnabled; }
    [[nodiscard]] const QString &clinicId() const { return _f.clinicId; }

private:
    Fields _f;
};

} // namespace tovira
