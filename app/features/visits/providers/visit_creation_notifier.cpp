/*
 * Saves new visits and prescriptions through the shared runSave() action. Each record is completed
 * with a doctor where it names none, then stored under the clinic of the signed-in user.
 */
#include "features/visits/providers/visit_creation_notifier.h"

#include "repositories/prescription_repository.h"
#include "repositories/visit_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// The record as given, or under the signed-in user when it names no doctor.
template<class Record>
Record withDoctorOrUser(const Record &record, const UserProfile &user)
{
    // Works on a copy of the fields and builds a new record from it; the caller's record stays
    // unchanged.
    typename Record::Fields fields = record.fields();
    if (!fields.doctorId)
        fields.doctorId = user->id;
    return Record(std::move(fields));
}

} // namespace

QCoro::Task<void> VisitCreationNotifier::createVisit(Visit visit)
{
    // The lambda holds its own copy of the visit, because this plain function returns the task and
    // its parameter ends then.
    return runSave(
        u"create a visit"_s, [visit](std::shared_ptr<VisitRepository> repository, UserProfile user) {
            return repository->createVisit(withDoctorOrUser(visit, user), user->clinicId);
        });
}

QCoro::Task<void> PrescriptionCreationNotifier::create(Prescription prescription)
{
    return runSave(u"create a prescription"_s,
        [prescription](std::shared_ptr<PrescriptionRepository> repository, UserProfile user) {
            return repository->createPrescription(withDoctorOrUser(prescription, user), user->clinicId);
        });
}

} // namespace tovira
