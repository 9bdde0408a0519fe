#pragma once

#include "features/visits/providers/visit_states.h"
#include "platform/providers/action_notifier.h"

namespace tovira {

class PrescriptionRepository;
class VisitRepository;

using VisitCreationNotifierBase
    = RecordActionNotifier<VisitRepository, VisitCreationState, Visit, &VisitCreationState::visit>;
using PrescriptionCreationNotifierBase = RecordActionNotifier<PrescriptionRepository,
    PrescriptionCreationState, Prescription, &PrescriptionCreationState::prescription>;

/// Saves a new visit; a visit without a doctor is recorded under the signed-in user.
class VisitCreationNotifier : public VisitCreationNotifierBase
{
    Q_OBJECT
    Q_PROPERTY(QString visitId READ visitId NOTIFY stateChanged)

public:
    using VisitCreationNotifierBase::VisitCreationNotifierBase;
    [[nodiscard]] QString visitId() const { return state().visit ? state().visit->fields().id : QString(); }

    QCoro::Task<void> createVisit(Visit visit);
};

/// Saves a visit's prescription with its lines; without a doctor it is the signed-in user's.
class PrescriptionCreationNotifier : public PrescriptionCreationNotifierBase
{
    Q_OBJECT

public:
    using PrescriptionCreationNotifierBase::PrescriptionCreationNotifierBase;

    QCoro::Task<void> create(Prescription prescription);
};

} // namespace tovira
