#pragma once

#include "features/patients/providers/action_notifier.h"
#include "features/patients/providers/patient_states.h"

#include <memory>

namespace tovira {

class PrescriptionRepository;
class VisitRepository;

/// Saves a new visit; a visit without a doctor is recorded under the signed-in user.
class VisitCreationNotifier : public ActionNotifier
{
    Q_OBJECT
    Q_PROPERTY(QString visitId READ visitId NOTIFY stateChanged)

public:
    VisitCreationNotifier(
        std::shared_ptr<VisitRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    [[nodiscard]] const VisitCreationState &state() const { return _state; }
    [[nodiscard]] bool isLoading() const override { return _state.isLoading; }
    [[nodiscard]] QString errorText() const override { return _state.errorMessage.value_or(QString()); }
    [[nodiscard]] QString visitId() const { return _state.visit ? _state.visit->id() : QString(); }

    QCoro::Task<void> createVisit(Visit visit);
    Q_INVOKABLE void reset();

    void setState(VisitCreationState state);

private:
    std::shared_ptr<VisitRepository> _repository;
    SignedInProfile _profile;
    VisitCreationState _state;
};

/// Saves a visit's prescription with its lines; without a doctor it is the signed-in user's.
class PrescriptionCreationNotifier : public ActionNotifier
{
    Q_OBJECT

public:
    PrescriptionCreationNotifier(std::shared_ptr<PrescriptionRepository> repository, SignedInProfile profile,
        QObject *parent = nullptr);

    [[nodiscard]] const PrescriptionCreationState &state() const { return _state; }
    [[nodiscard]] bool isLoading() const override { return _state.isLoading; }
    [[nodiscard]] QString errorText() const override { return _state.errorMessage.value_or(QString()); }

    QCoro::Task<void> create(Prescription prescription);
    Q_INVOKABLE void reset();

    void setState(PrescriptionCreationState state);

private:
    std::shared_ptr<PrescriptionRepository> _repository;
    SignedInProfile _profile;
    PrescriptionCreationState _state;
};

} // namespace tovira
