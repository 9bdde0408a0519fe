#pragma once

#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class ClinicRepository;

/// The clinic settings' state: busy flag and failure text.
using ClinicActionState = ActionState;

/// Gives the clinic a new invite code, for an active admin only, and has the current clinic
/// read again so that the new code (and its cache row) shows.
class ClinicNotifier : public RepositoryActionNotifier<ClinicRepository>
{
    Q_OBJECT

public:
    static inline const QString adminOnlyMessage
        = QStringLiteral("Only an admin can regenerate the invite code.");

    ClinicNotifier(std::shared_ptr<ClinicRepository> repository, SignedInProfile profile,
        ProviderContainer *container, QObject *parent = nullptr);

    QCoro::Task<bool> regenerateInviteCode(QString clinicId);

private:
    QPointer<ProviderContainer> _container;
};

/// Whether the profile is an active admin.
[[nodiscard]] bool isActiveAdmin(const std::optional<UserProfile> &profile);

} // namespace tovira
