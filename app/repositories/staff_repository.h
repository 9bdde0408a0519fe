#pragma once

#include "core/auth/user_role.h"
#include "models/user_profile.h"
#include "services/database/staff_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tovira {

/// The clinic's staff on the backend, with the rule that the clinic keeps an active admin:
/// the last one can be neither deactivated nor demoted.
class StaffRepository
{
public:
    static inline const QString lastAdminMessage
        = QStringLiteral("This is the last admin \u2014 promote someone else to admin first.");

    explicit StaffRepository(StaffService service);

    /// Z to A by full name.
    [[nodiscard]] QCoro::Task<QList<UserProfile>> listStaff(QString clinicId) const;
    /// Deactivating an admin found in `staff` needs another active admin there.
    [[nodiscard]] QCoro::Task<UserProfile> setActive(
        QList<UserProfile> staff, QString userId, bool active) const;
    /// Demoting an admin found in `staff` needs another active admin there.
    [[nodiscard]] QCoro::Task<UserProfile> updateRole(
        QList<UserProfile> staff, QString userId, UserRole role) const;

    /// Throws AppException with lastAdminMessage unless another active admin is in the list.
    static void _assertNotLastActiveAdmin(const QList<UserProfile> &staff, const QString &userId);
    [[nodiscard]] static std::optional<UserProfile> _findById(
        const QList<UserProfile> &staff, const QString &userId);

private:
    StaffService _service;
};

} // namespace tovira
