#pragma once

#include "models/medicine.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class MedicineRepository;

/// The catalogue screen's state: busy flag and failure text.
using MedicineFormState = ActionState;

/// Creates, edits and switches medicines of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class MedicineNotifier : public RepositoryActionNotifier<MedicineRepository>
{
    Q_OBJECT

public:
    using RepositoryActionNotifier::RepositoryActionNotifier;

    QCoro::Task<bool> createMedicine(Medicine medicine);
    QCoro::Task<bool> updateMedicine(Medicine medicine);
    QCoro::Task<bool> setActive(QString id, bool active);
};

} // namespace tovira
