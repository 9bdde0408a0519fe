#pragma once

#include "features/settings/providers/staff_action_notifier.h"
#include "models/user_profile.h"
#include "platform/providers/provider_container.h"
#include "repositories/staff_repository.h"

#include <QList>

#include <memory>

namespace tovira {

extern const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider;
/// The current clinic's staff from the backend, Z to A by name; [] when signed out.
extern const Provider<AsyncValue<QList<UserProfile>>> staffListProvider;
extern const Provider<std::shared_ptr<StaffActionNotifier>> staffActionProvider;

} // namespace tovira
