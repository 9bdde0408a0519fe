#pragma once

#include "models/medicine.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class MedicineRepository;

/// The catalogue screen's state: busy flag and failure text.
struct MedicineFormState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// Creates, edits and switches medicines of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class MedicineNotifier : public ActionNotifierOf<MedicineFormState>
{
    Q_OBJECT

public:
    MedicineNotifier(
        std::shared_ptr<MedicineRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    QCoro::Task<bool> createMedicine(Medicine medicine);
    QCoro::Task<bool> updateMedicine(Medicine medicine);
    QCoro::Task<bool> setActive(QString id, bool active);

private:
    QCoro::Task<bool> _run(std::function<QCoro::Task<void>(QString)> operation);

    std::shared_ptr<MedicineRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
