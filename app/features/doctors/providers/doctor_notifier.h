#pragma once

#include "models/doctor.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class DoctorRepository;

/// The doctors screen's state: busy flag and failure text.
using DoctorFormState = ActionState;

/// Creates, edits and switches doctors of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class DoctorNotifier : public RepositoryActionNotifier<DoctorRepository>
{
    Q_OBJECT

public:
    using RepositoryActionNotifier::RepositoryActionNotifier;

    QCoro::Task<bool> createDoctor(Doctor doctor);
    QCoro::Task<bool> updateDoctor(Doctor doctor);
    QCoro::Task<bool> setActive(QString id, bool active);
};

} // namespace tovira
