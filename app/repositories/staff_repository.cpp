/*
 * Passes staff requests to the backend service and first checks changes that could leave the
 * clinic without an active admin. The check uses the staff list supplied by the caller, so it is
 * only as current as that list. A refused change throws before the service is called.
 */
#include "repositories/staff_repository.h"

#include "core/errors/app_exception.h"

namespace tovira {

StaffRepository::StaffRepository(StaffService service)
    : _service(std::move(service))
{
}

QCoro::Task<QList<UserProfile>> StaffRepository::listStaff(QString clinicId) const
{
    return _service.listStaff(std::move(clinicId));
}

QCoro::Task<UserProfile> StaffRepository::setActive(
    QList<UserProfile> staff, QString userId, bool active) const
{
    const std::optional<UserProfile> target = _findById(staff, userId);
    // Activating someone, or naming a user who is not in the list, goes to the backend without
    // this check.
    if (!active && target && target->fields().role == UserRole::admin)
        _assertNotLastActiveAdmin(staff, userId);
    const StaffService service = _service;
    co_return co_await service.setActive(std::move(userId), active);
}

QCoro::Task<UserProfile> StaffRepository::updateRole(
    QList<UserProfile> staff, QString userId, UserRole role) const
{
    const std::optional<UserProfile> target = _findById(staff, userId);
    // Only a move away from admin is checked; setting an admin to admin again passes.
    if (target && target->fields().role == UserRole::admin && role != UserRole::admin)
        _assertNotLastActiveAdmin(staff, userId);
    const StaffService service = _service;
    co_return co_await service.updateRole(std::move(userId), role);
}

void StaffRepository::_assertNotLastActiveAdmin(const QList<UserProfile> &staff, const QString &userId)
{
    for (const UserProfile &profile : staff) {
        // The target is left out of the count, and so are inactive admins. With one active and one
        // inactive admin, demoting the active one is refused.
        if (profile->id != userId && profile->role == UserRole::admin && profile->isActive)
            return;
    }
    throw AppException(lastAdminMessage);
}

std::optional<UserProfile> StaffRepository::_findById(const QList<UserProfile> &staff, const QString &userId)
{
    for (const UserProfile &profile : staff) {
        if (profile->id == userId)
            return profile;
    }
    return std::nullopt;
}

} // namespace tovira
