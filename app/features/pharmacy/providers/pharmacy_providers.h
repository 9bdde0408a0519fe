#pragma once

#include "features/pharmacy/providers/dispense_notifier.h"
#include "platform/providers/provider_container.h"
#include "repositories/pharmacy_repository.h"

#include <QList>

#include <memory>

namespace tovira {

extern const Provider<std::shared_ptr<PharmacyRepository>> pharmacyRepositoryProvider;
extern const Provider<std::shared_ptr<DispenseNotifier>> dispenseFormProvider;
/// The current clinic's 50 most recent dispensings; [] when signed out.
extern const Provider<AsyncValue<QList<MedicineDispense>>> recentDispensesProvider;

} // namespace tovira
