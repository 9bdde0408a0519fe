#pragma once

#include "core/auth/user_role.h"
#include "features/settings/providers/admin_action_notifier.h"

#include <memory>

namespace tovira {

class StaffRepository;

/// The staff settings' state: busy flag and failure text.
using StaffActionState = ActionState;

/// Changes a staff member's role or access, for an active admin only, under the last-admin
/// rule over the loaded staff list; a success has the list read again.
class StaffActionNotifier : public AdminActionNotifier<StaffRepository>
{
    Q_OBJECT

public:
    static inline const QString adminOnlyMessage
        = QStringLiteral("Only an admin can change staff roles or access.");

    using AdminActionNotifier::AdminActionNotifier;

    QCoro::Task<bool> setActive(QString userId, bool active);
    QCoro::Task<bool> updateRole(QString userId, UserRole role);

private:
    QCoro::Task<bool> _run(std::function<QCoro::Task<void>(QList<UserProfile>)> action);
};

} // namespace tovira
