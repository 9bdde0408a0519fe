/*
 * Tells an active admin from everyone else; a missing profile counts as no.
 */
#include "features/settings/providers/admin_action_notifier.h"

namespace tovira {

bool isActiveAdmin(const std::optional<UserProfile> &profile)
{
    return profile && profile->fields().role == UserRole::admin && profile->fields().isActive;
}

} // namespace tovira
