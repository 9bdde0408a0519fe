#pragma once

#include <QString>
#include <QStringView>

namespace tovira {

/// The role of a staff member; its name is its stored and sent form.
enum class UserRole { admin, doctor, receptionist };

/// Names and text forms of UserRole.
class UserRoleX
{
public:
    /// The role whose name equals the text exactly; any other text gives receptionist.
    [[nodiscard]] static UserRole fromString(QStringView text);
    /// "admin", "doctor" or "receptionist".
    [[nodiscard]] static QString name(UserRole role);
};

} // namespace tovira
