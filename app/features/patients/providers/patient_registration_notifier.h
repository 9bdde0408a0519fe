#pragma once

#include "features/patients/providers/patient_states.h"
#include "platform/providers/action_notifier.h"

namespace tovira {

class PatientRepository;

using PatientRegistrationNotifierBase = RecordActionNotifier<PatientRepository, PatientRegistrationState,
    Patient, &PatientRegistrationState::patient>;
using PatientEditNotifierBase
    = RecordActionNotifier<PatientRepository, PatientEditState, Patient, &PatientEditState::patient>;

/// Registers a new patient after the duplicate check; the outcome is in the state.
class PatientRegistrationNotifier : public PatientRegistrationNotifierBase
{
    Q_OBJECT
    Q_PROPERTY(QString patientId READ patientId NOTIFY stateChanged)

public:
    static inline const QString duplicateMessage
        = QStringLiteral("A patient with this mobile or CNIC already exists.");

    using PatientRegistrationNotifierBase::PatientRegistrationNotifierBase;
    /// The registered patient's id; empty until one is registered.
    [[nodiscard]] QString patientId() const
    {
        return state().patient ? state().patient->fields().id : QString();
    }

    QCoro::Task<void> registerPatient(Patient patient);
};

/// Saves an edited patient (no duplicate check); the outcome is in the state.
class PatientEditNotifier : public PatientEditNotifierBase
{
    Q_OBJECT

public:
    using PatientEditNotifierBase::PatientEditNotifierBase;

    QCoro::Task<void> update(Patient patient);
};

} // namespace tovira
