#pragma once

#include "models/doctor.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class DoctorRepository;

/// The doctors screen's state: busy flag and failure text.
struct DoctorFormState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// Creates, edits and switches doctors of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class DoctorNotifier : public ActionNotifierOf<DoctorFormState>
{
    Q_OBJECT

public:
    DoctorNotifier(
        std::shared_ptr<DoctorRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    QCoro::Task<bool> createDoctor(Doctor doctor);
    QCoro::Task<bool> updateDoctor(Doctor doctor);
    QCoro::Task<bool> setActive(QString id, bool active);

private:
    QCoro::Task<bool> _run(std::function<QCoro::Task<void>(QString)> operation);

    std::shared_ptr<DoctorRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
