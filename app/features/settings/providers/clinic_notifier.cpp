/*
 * Runs the invite code change through the admin-only path, which invalidates the current clinic on
 * success.
 */
#include "features/settings/providers/clinic_notifier.h"

#include "features/settings/providers/clinic_providers.h"
#include "repositories/clinic_repository.h"

namespace tovira {

QCoro::Task<bool> ClinicNotifier::regenerateInviteCode(QString clinicId)
{
    // The operation shares ownership of the repository while the request runs.
    return runAsAdmin(
        adminOnlyMessage, currentClinicProvider, [repository = _repository, clinicId]() -> QCoro::Task<void> {
            co_await repository->regenerateInviteCode(clinicId);
        });
}

} // namespace tovira
