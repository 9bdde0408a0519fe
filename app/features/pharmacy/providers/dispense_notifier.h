#pragma once

#include "models/medicine_dispense.h"
#include "platform/providers/action_notifier.h"

#include <QList>

#include <memory>

namespace tovira {

class PharmacyRepository;

/// The dispense screen's and dialog's state: busy flag and failure text.
struct DispenseFormState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// Dispenses one medicine or a prescription's lines for the signed-in user's clinic; each
/// operation answers whether it succeeded.
class DispenseNotifier : public ActionNotifierOf<DispenseFormState>
{
    Q_OBJECT

public:
    DispenseNotifier(
        std::shared_ptr<PharmacyRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    QCoro::Task<bool> dispense(MedicineDispense dispense);
    QCoro::Task<bool> dispenseBatch(QList<MedicineDispense> dispenses);

private:
    std::shared_ptr<PharmacyRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
