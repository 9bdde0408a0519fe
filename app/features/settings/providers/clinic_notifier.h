#pragma once

#include "features/settings/providers/admin_action_notifier.h"

#include <memory>

namespace tovira {

class ClinicRepository;

/// The clinic settings' state: busy flag and failure text.
using ClinicActionState = ActionState;

/// Gives the clinic a new invite code, for an active admin only, and has the current clinic
/// read again so that the new code (and its cache row) shows.
class ClinicNotifier : public AdminActionNotifier<ClinicRepository>
{
    Q_OBJECT

public:
    static inline const QString adminOnlyMessage
        = QStringLiteral("Only an admin can regenerate the invite code.");

    using AdminActionNotifier::AdminActionNotifier;

    QCoro::Task<bool> regenerateInviteCode(QString clinicId);
};

} // namespace tovira
