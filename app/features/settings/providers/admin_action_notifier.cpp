#include "features/settings/providers/admin_action_notifier.h"

namespace tovira {

bool isActiveAdmin(const std::optional<UserProfile> &profile)
{
    return profile && profile->role() == UserRole::admin && profile->isActive();
}

} // namespace tovira
