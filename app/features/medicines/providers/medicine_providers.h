#pragma once

#include "features/medicines/providers/medicine_notifier.h"
#include "platform/providers/provider_container.h"
#include "repositories/medicine_repository.h"

#include <QList>

#include <memory>
#include <utility>

namespace tovira {

extern const Provider<std::shared_ptr<MedicineRepository>> medicineRepositoryProvider;
extern const Provider<std::shared_ptr<MedicineNotifier>> medicineFormProvider;
/// Every medicine of the current clinic by name; [] when signed out.
extern const Provider<AsyncValue<QList<Medicine>>> allMedicinesProvider;
/// The catalogue of allMedicinesProvider read a page at a time (the medicines page's list).
extern const Provider<AsyncValue<ListPage<Medicine>>> medicinePagesProvider;
/// The number of the current clinic's medicines, then of the active ones; (0, 0) when signed out.
extern const Provider<AsyncValue<std::pair<qint64, qint64>>> medicineCountsProvider;
/// Active medicines whose name holds the text, at most 20; [] when signed out.
extern const ProviderFamily<AsyncValue<QList<Medicine>>, QString> medicineSearchProvider;
/// Active medicines at or below their threshold; [] when signed out.
extern const Provider<AsyncValue<QList<Medicine>>> lowStockMedicinesProvider;
/// The number of the low-stock medicines, counted by the database (the dashboard's card and badge).
extern const Provider<AsyncValue<qint64>> lowStockCountProvider;
/// The first two medicines of the catalogue that have a threshold.
extern const Provider<AsyncValue<QList<Medicine>>> trackedMedicinesProvider;

} // namespace tovira
