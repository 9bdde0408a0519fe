#pragma once

#include "features/patients/providers/patient_states.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class PrescriptionRepository;
class VisitRepository;

/// Saves a new visit; a visit without a doctor is recorded under the signed-in user.
class VisitCreationNotifier : public ActionNotifierOf<VisitCreationState>
{
    Q_OBJECT
    Q_PROPERTY(QString visitId READ visitId NOTIFY stateChanged)

public:
    VisitCreationNotifier(
        std::shared_ptr<VisitRepository> repository, SignedInProfile profile, QObject *parent = nullptr);
    [[nodiscard]] QString visitId() const { return state().visit ? state().visit->id() : QString(); }

    QCoro::Task<void> createVisit(Visit visit);

private:
    std::shared_ptr<VisitRepository> _repository;
    SignedInProfile _profile;
};

/// Saves a visit's prescription with its lines; without a doctor it is the signed-in user's.
class PrescriptionCreationNotifier : public ActionNotifierOf<PrescriptionCreationState>
{
    Q_OBJECT

public:
    PrescriptionCreationNotifier(std::shared_ptr<PrescriptionRepository> repository, SignedInProfile profile,
        QObject *parent = nullptr);

    QCoro::Task<void> create(Prescription prescription);

private:
    std::shared_ptr<PrescriptionRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
