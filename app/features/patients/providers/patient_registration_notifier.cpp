#include "features/patients/providers/patient_registration_notifier.h"

#include "repositories/patient_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// Raised inside the guard when the check finds a duplicate; its text becomes the error.
QCoro::Task<Patient> registerUnlessDuplicate(
    std::shared_ptr<PatientRepository> repository, Patient patient, UserProfile user)
{
    if (co_await repository->checkDuplicate(user.clinicId(), patient.cnic(), patient.mobile()))
        throw AppException(PatientRegistrationNotifier::duplicateMessage);
    co_return co_await repository->registerPatient(std::move(patient), user.clinicId(), user.id());
}

} // namespace

PatientRegistrationNotifier::PatientRegistrationNotifier(
    std::shared_ptr<PatientRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<void> PatientRegistrationNotifier::registerPatient(Patient patient)
{
    auto repository = _repository;
    auto operation = runRecordOperation<PatientRegistrationNotifier, PatientRegistrationState, Patient>(this,
        &PatientRegistrationState::patient, _profile, u"register a patient"_s,
        [repository, patient](
            UserProfile user) { return registerUnlessDuplicate(repository, patient, user); });
    co_await std::move(operation);
}

PatientEditNotifier::PatientEditNotifier(
    std::shared_ptr<PatientRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<void> PatientEditNotifier::update(Patient patient)
{
    auto repository = _repository;
    auto operation = runRecordOperation<PatientEditNotifier, PatientEditState, Patient>(this,
        &PatientEditState::patient, _profile, u"edit a patient"_s, [repository, patient](UserProfile user) {
            return repository->updatePatient(patient, user.clinicId());
        });
    co_await std::move(operation);
}

} // namespace tovira
