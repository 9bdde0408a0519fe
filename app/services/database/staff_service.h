#pragma once

#include "core/auth/user_role.h"
#include "models/user_profile.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Lists the clinic's staff profiles and changes a member's role or access on the backend.
class StaffService
{
public:
    explicit StaffService(SupabaseClient &client);

    /// The clinic's profiles by full name descending (Z to A), those without a name last.
    [[nodiscard]] QCoro::Task<QList<UserProfile>> listStaff(QString clinicId) const;
    [[nodiscard]] QCoro::Task<UserProfile> updateRole(QString userId, UserRole role) const;
    [[nodiscard]] QCoro::Task<UserProfile> setActive(QString userId, bool isActive) const;

private:
    SupabaseClient *_client;
    RemoteTable _profiles;
};

} // namespace tovira
