/*
 * Creates visits and prescriptions through one pattern: copy the record's fields, fill in a
 * missing doctor from the signed-in user, and save under that user's clinic. runRecordOperation is
 * given the state member for the record, the profile and the action text, and the callback here
 * supplies the repository call.
 */
#include "features/patients/providers/visit_creation_notifier.h"

#include "repositories/prescription_repository.h"
#include "repositories/visit_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

VisitCreationNotifier::VisitCreationNotifier(
    std::shared_ptr<VisitRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<void> VisitCreationNotifier::createVisit(Visit visit)
{
    auto repository = _repository;
    auto operation = runRecordOperation<VisitCreationNotifier, VisitCreationState, Visit>(this,
        &VisitCreationState::visit, _profile, u"create a visit"_s, [repository, visit](UserProfile user) {
            // The captured visit is const inside the lambda, so its fields are copied, changed and
            // wrapped in a new Visit.
            Visit::Fields fields = visit.fields();
            if (!fields.doctorId)
                fields.doctorId = user.id();
            return repository->createVisit(Visit(std::move(fields)), user.clinicId());
        });
    co_await std::move(operation);
}

PrescriptionCreationNotifier::PrescriptionCreationNotifier(
    std::shared_ptr<PrescriptionRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<void> PrescriptionCreationNotifier::create(Prescription prescription)
{
    // Capturing this local copy keeps the repository alive for the callback without reaching
    // through the notifier.
    auto repository = _repository;
    auto operation = runRecordOperation<PrescriptionCreationNotifier, PrescriptionCreationState, Prescription>(this,
        &PrescriptionCreationState::prescription, _profile, u"create a prescription"_s,
        [repository, prescription](UserProfile user) {
            Prescription::Fields fields = prescription.fields();
            // A doctor already chosen is kept; the signed-in user stands in only when there is
            // none.
            if (!fields.doctorId)
                fields.doctorId = user.id();
            return repository->createPrescription(Prescription(std::move(fields)), user.clinicId());
        });
    co_await std::move(operation);
}

} // namespace tovira
