#pragma once

#include "models/medicine.h"
#include "platform/providers/action_notifier.h"
#include "repositories/medicine_repository.h"

namespace tovira {

/// The catalogue screen's state: busy flag and failure text.
using MedicineFormState = ActionState;

/// Creates, edits and switches medicines of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class MedicineNotifier : public RepositoryForwardingNotifier<MedicineRepository, u"manage medicines">
{
    Q_OBJECT

public:
    using RepositoryForwardingNotifier::RepositoryForwardingNotifier;

    QCoro::Task<bool> createMedicine(Medicine medicine)
    {
        return forward(&MedicineRepository::createMedicine, std::move(medicine));
    }
    QCoro::Task<bool> updateMedicine(Medicine medicine)
    {
        return forward(&MedicineRepository::updateMedicine, std::move(medicine));
    }
    QCoro::Task<bool> setActive(QString id, bool active)
    {
        return forward(&MedicineRepository::setActive, std::move(id), active);
    }
};

} // namespace tovira
