#include "features/settings/providers/clinic_notifier.h"

#include "features/settings/providers/clinic_providers.h"
#include "repositories/clinic_repository.h"

namespace tovira {

bool isActiveAdmin(const std::optional<UserProfile> &profile)
{
    return profile && profile->role() == UserRole::admin && profile->isActive();
}

ClinicNotifier::ClinicNotifier(std::shared_ptr<ClinicRepository> repository, SignedInProfile profile,
    ProviderContainer *container, QObject *parent)
    : RepositoryActionNotifier(std::move(repository), std::move(profile), parent)
    , _container(container)
{
}

QCoro::Task<bool> ClinicNotifier::regenerateInviteCode(QString clinicId)
{
    QPointer<ClinicNotifier> self(this);
    std::shared_ptr<ClinicRepository> repository = _repository;
    setState({ .isLoading = true, .errorMessage = std::nullopt });
    std::optional<QString> error;
    try {
        // The backend refuses it too; asking first spares a request and gives a clear reason.
        if (!isActiveAdmin(_profile ? _profile() : std::nullopt))
            throw AppException(adminOnlyMessage);
        co_await repository->regenerateInviteCode(clinicId);
        if (self && self->_container)
            self->_container->invalidate(currentClinicProvider);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (self)
        self->setState({ .isLoading = false, .errorMessage = error });
    co_return !error;
}

} // namespace tovira
