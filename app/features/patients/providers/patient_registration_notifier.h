#pragma once

#include "features/patients/providers/patient_states.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class PatientRepository;

/// Registers a new patient after the duplicate check; the outcome is in the state.
class PatientRegistrationNotifier : public ActionNotifierOf<PatientRegistrationState>
{
    Q_OBJECT
    Q_PROPERTY(QString patientId READ patientId NOTIFY stateChanged)

public:
    static inline const QString duplicateMessage
        = QStringLiteral("A patient with this mobile or CNIC already exists.");

    PatientRegistrationNotifier(
        std::shared_ptr<PatientRepository> repository, SignedInProfile profile, QObject *parent = nullptr);
    /// The registered patient's id; empty until one is registered.
    [[nodiscard]] QString patientId() const { return state().patient ? state().patient->id() : QString(); }

    QCoro::Task<void> registerPatient(Patient patient);

private:
    std::shared_ptr<PatientRepository> _repository;
    SignedInProfile _profile;
};

/// Saves an edited patient (no duplicate check); the outcome is in the state.
class PatientEditNotifier : public ActionNotifierOf<PatientEditState>
{
    Q_OBJECT

public:
    PatientEditNotifier(
        std::shared_ptr<PatientRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    QCoro::Task<void> update(Patient patient);

private:
    std::shared_ptr<PatientRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
