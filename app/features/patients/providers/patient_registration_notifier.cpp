/*
 * Both saves go through the inherited runSave, which hands the signed-in profile and the
 * repository to a callback that starts the repository call. Registration puts a duplicate check
 * between the two, and an edit goes straight to the update.
 */
#include "features/patients/providers/patient_registration_notifier.h"

#include "repositories/patient_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// Raised inside the guard when the check finds a duplicate; its text becomes the error.
QCoro::Task<Patient> registerUnlessDuplicate(
    std::shared_ptr<PatientRepository> repository, Patient patient, UserProfile user)
{
    // The coroutine takes its arguments by value, so they live in its frame across both awaits.
    // The patient is read here and moved only into the final call, after its last use.
    const bool duplicate
        = co_await repository->checkDuplicate(user->clinicId, patient->cnic, patient->mobile);
    if (duplicate)
        throw AppException(PatientRegistrationNotifier::duplicateMessage);
    co_return co_await repository->registerPatient(std::move(patient), user->clinicId, user->id);
}

} // namespace

QCoro::Task<void> PatientRegistrationNotifier::registerPatient(Patient patient)
{
    return runSave(
        u"register a patient"_s, [patient](std::shared_ptr<PatientRepository> repository, UserProfile user) {
            return registerUnlessDuplicate(std::move(repository), patient, std::move(user));
        });
}

QCoro::Task<void> PatientEditNotifier::update(Patient patient)
{
    return runSave(
        u"edit a patient"_s, [patient](std::shared_ptr<PatientRepository> repository, UserProfile user) {
            return repository->updatePatient(patient, user->clinicId);
        });
}

} // namespace tovira
