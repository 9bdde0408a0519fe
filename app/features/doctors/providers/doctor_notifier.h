#pragma once

#include "models/doctor.h"
#include "platform/providers/action_notifier.h"
#include "repositories/doctor_repository.h"

namespace tovira {

/// The doctors screen's state: busy flag and failure text.
using DoctorFormState = ActionState;

/// Creates, edits and switches doctors of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class DoctorNotifier : public RepositoryForwardingNotifier<DoctorRepository, u"manage doctors">
{
    Q_OBJECT

public:
    using RepositoryForwardingNotifier::RepositoryForwardingNotifier;

    QCoro::Task<bool> createDoctor(Doctor doctor)
    {
        return forward(&DoctorRepository::createDoctor, std::move(doctor));
    }
    QCoro::Task<bool> updateDoctor(Doctor doctor)
    {
        return forward(&DoctorRepository::updateDoctor, std::move(doctor));
    }
    QCoro::Task<bool> setActive(QString id, bool active)
    {
        return forward(&DoctorRepository::setActive, std::move(id), active);
    }
};

} // namespace tovira
