/*
 * Provides the current clinic's staff list and the state holder that changes it. The list is read
 * again when the clinic id changes, and also when the holder invalidates it after a change.
 */
#include "features/settings/providers/staff_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "services/database/backend_client_provider.h"

namespace tovira {

const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider { "staffRepository",
    [](Ref &ref) {
        return std::make_shared<StaffRepository>(StaffService(*ref.watch(backendClientProvider)));
    } };

const Provider<AsyncValue<QList<UserProfile>>> staffListProvider { "staffList",
    [](Ref &ref) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        // Signed out gives a loaded, empty list without asking the backend.
        if (!clinicId)
            return AsyncValue<QList<UserProfile>>::data({});
        std::shared_ptr<StaffRepository> repository = ref.watch(staffRepositoryProvider);
        return asyncFactory<QList<UserProfile>>(
            [repository, clinicId = *clinicId](Ref) { return repository->listStaff(clinicId); })(ref);
    },
    Lifetime::AutoDispose };

const Provider<std::shared_ptr<StaffActionNotifier>> staffActionProvider { "staffAction",
    [](Ref &ref) {
        // The container goes along so that the holder can read the loaded list and invalidate it.
        return makeStateHolder<StaffActionNotifier>(
            ref.watch(staffRepositoryProvider), ref.watch(signedInProfileProvider), ref.container());
    } };

} // namespace tovira
