#pragma once

#include "models/medicine_dispense.h"
#include "platform/providers/action_notifier.h"

#include <QList>

#include <memory>

namespace tovira {

class PharmacyRepository;

/// The dispense screen's and dialog's state: busy flag and failure text.
using DispenseFormState = ActionState;

/// Dispenses one medicine or a prescription's lines for the signed-in user's clinic; each
/// operation answers whether it succeeded.
class DispenseNotifier : public RepositoryActionNotifier<PharmacyRepository>
{
    Q_OBJECT

public:
    using RepositoryActionNotifier::RepositoryActionNotifier;

    QCoro::Task<bool> dispense(MedicineDispense dispense);
    QCoro::Task<bool> dispenseBatch(QList<MedicineDispense> dispenses);
};

} // namespace tovira
