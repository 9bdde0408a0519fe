#include "features/settings/providers/staff_action_notifier.h"

#include "features/settings/providers/clinic_notifier.h"
#include "features/settings/providers/staff_providers.h"
#include "repositories/staff_repository.h"

namespace tovira {

StaffActionNotifier::StaffActionNotifier(std::shared_ptr<StaffRepository> repository, SignedInProfile profile,
    ProviderContainer *container, QObject *parent)
    : RepositoryActionNotifier(std::move(repository), std::move(profile), parent)
    , _container(container)
{
}

QCoro::Task<bool> StaffActionNotifier::_run(std::function<QCoro::Task<void>(QList<UserProfile>)> action)
{
    QPointer<StaffActionNotifier> self(this);
    setState({ .isLoading = true, .errorMessage = std::nullopt });
    std::optional<QString> error;
    try {
        if (!isActiveAdmin(_profile ? _profile() : std::nullopt))
            throw AppException(adminOnlyMessage);
        QList<UserProfile> staff;
        if (_container) {
            const AsyncValue<QList<UserProfile>> &current = _container->read(staffListProvider);
            if (current.hasError())
                std::rethrow_exception(current.error());
            if (current.hasValue())
                staff = current.value();
        }
        co_await action(std::move(staff));
        if (self && self->_container)
            self->_container->invalidate(staffListProvider);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (self)
        self->setState({ .isLoading = false, .errorMessage = error });
    co_return !error;
}

QCoro::Task<bool> StaffActionNotifier::setActive(QString userId, bool active)
{
    return _run([repository = _repository, userId, active](QList<UserProfile> staff) -> QCoro::Task<void> {
        co_await repository->setActive(std::move(staff), userId, active);
    });
}

QCoro::Task<bool> StaffActionNotifier::updateRole(QString userId, UserRole role)
{
    return _run([repository = _repository, userId, role](QList<UserProfile> staff) -> QCoro::Task<void> {
        co_await repository->updateRole(std::move(staff), userId, role);
    });
}

} // namespace tovira
