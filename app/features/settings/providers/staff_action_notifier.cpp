/*
 * Changes staff roles and access in one shape. Each public method wraps its repository call in an
 * action, _run hands that action the loaded staff list, and runAsAdmin puts the admin check before
 * it and the invalidation of the list after it.
 */
#include "features/settings/providers/staff_action_notifier.h"

#include "features/settings/providers/staff_providers.h"
#include "repositories/staff_repository.h"

namespace tovira {

// The action is moved into the operation, which runAsAdmin holds until it has finished, so what
// the action captured outlives the awaits.
QCoro::Task<bool> StaffActionNotifier::_run(std::function<QCoro::Task<void>(QList<UserProfile>)> action)
{
    // The last-admin rule is checked over the staff list as loaded.
    return runAsAdmin(adminOnlyMessage, staffListProvider,
        [container = _container, action = std::move(action)]() -> QCoro::Task<void> {
            QList<UserProfile> staff;
            if (container) {
                const AsyncValue<QList<UserProfile>> &current = container->read(staffListProvider);
                // A list that failed to load stops the change before the repository is called, and
                // its error becomes the failure text.
                if (current.hasError())
                    std::rethrow_exception(current.error());
                if (current.hasValue())
                    staff = current.value();
            }
            co_await action(std::move(staff));
        });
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
