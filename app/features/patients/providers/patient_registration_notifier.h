#pragma once

#include "features/patients/providers/action_notifier.h"
#include "features/patients/providers/patient_states.h"

#include <memory>

namespace tovira {

class PatientRepository;

/// Registers a new patient after the duplicate check; the outcome is in the state.
class PatientRegistrationNotifier : public ActionNotifier
{
    Q_OBJECT
    Q_PROPERTY(QString patientId READ patientId NOTIFY stateChanged)

public:
    static inline const QString duplicateMessage
        = QStringLiteral("A patient with this mobile or CNIC already exists.");

    PatientRegistrationNotifier(
        std::shared_ptr<PatientRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    [[nodiscard]] const PatientRegistrationState &state() const { return _state; }
    [[nodiscard]] bool isLoading() const override { return _state.isLoading; }
    [[nodiscard]] QString errorText() const override { return _state.errorMessage.value_or(QString()); }
    /// The registered patient's id; empty until one is registered.
    [[nodiscard]] QString patientId() const { return _state.patient ? _state.patient->id() : QString(); }

    QCoro::Task<void> registerPatient(Patient patient);
    Q_INVOKABLE void reset();

    void setState(PatientRegistrationState state);

private:
    std::shared_ptr<PatientRepository> _repository;
    SignedInProfile _profile;
    PatientRegistrationState _state;
};

/// Saves an edited patient (no duplicate check); the outcome is in the state.
class PatientEditNotifier : public ActionNotifier
{
    Q_OBJECT

public:
    PatientEditNotifier(
        std::shared_ptr<PatientRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    [[nodiscard]] const PatientEditState &state() const { return _state; }
    [[nodiscard]] bool isLoading() const override { return _state.isLoading; }
    [[nodiscard]] QString errorText() const override { return _state.errorMessage.value_or(QString()); }

    QCoro::Task<void> update(Patient patient);
    Q_INVOKABLE void reset();

    void setState(PatientEditState state);

private:
    std::shared_ptr<PatientRepository> _repository;
    SignedInProfile _profile;
    PatientEditState _state;
};

} // namespace tovira
