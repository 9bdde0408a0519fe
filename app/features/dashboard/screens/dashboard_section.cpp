/*
 * Keeps the profile and its derived role in step and delays provider subscriptions until the first
 * frame has been drawn. Subclasses supply only follow(), which bindContainer() schedules.
 */
#include "features/dashboard/screens/dashboard_section.h"

#include "core/theme/startup_milestones.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

std::optional<UserRole> profileRole(const QVariantMap &profile)
{
    // An empty map means nobody is signed in, which differs from a profile whose role text is
    // missing.
    if (profile.isEmpty())
        return std::nullopt;
    return UserRoleX::fromString(profile.value(u"role"_s).toString());
}

void DashboardSection::setProfile(const QVariantMap &profile)
{
    if (profile == _profile)
        return;
    _profile = profile;
    _role = profileRole(profile);
    Q_EMIT changed();
}

void DashboardSection::bindContainer(ProviderContainer *container)
{
    // Clearing the flag lets a newly bound container be followed; a callback still queued for a
    // replaced or destroyed one fails the target test.
    _following = false;
    if (container) {
        StartupMilestones::instance()->afterFirstFrame(
            this, [this, target = QPointer<ProviderContainer>(container)] {
                // A container handed in again before the first frame is followed once.
                if (target && target == this->container() && !_following) {
                    _following = true;
                    follow(*target);
                }
            });
    }
    Q_EMIT changed();
}

} // namespace tovira
