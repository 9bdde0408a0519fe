#pragma once

#include "features/settings/providers/clinic_notifier.h"
#include "models/clinic.h"
#include "platform/providers/provider_container.h"
#include "repositories/clinic_repository.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tovira {

extern const Provider<std::shared_ptr<ClinicRepository>> clinicRepositoryProvider;
/// The current clinic read from the backend (and cached locally); none when signed out.
extern const Provider<AsyncValue<std::optional<Clinic>>> currentClinicProvider;
extern const Provider<std::shared_ptr<ClinicNotifier>> clinicActionProvider;

/// The clinic name printed documents carry: the cached clinic record's, else "Tovira System".
QCoro::Task<QString> printedClinicName(ProviderContainer &container);

} // namespace tovira
