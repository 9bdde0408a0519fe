#include "features/doctors/providers/doctor_notifier.h"

#include "repositories/doctor_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"manage doctors"_s;
}

QCoro::Task<bool> DoctorNotifier::createDoctor(Doctor doctor)
{
    return run(verb, [repository = _repository, doctor](QString clinicId) {
        return discardResult(repository->createDoctor(doctor, clinicId));
    });
}

QCoro::Task<bool> DoctorNotifier::updateDoctor(Doctor doctor)
{
    return run(verb, [repository = _repository, doctor](QString clinicId) {
        return discardResult(repository->updateDoctor(doctor, clinicId));
    });
}

QCoro::Task<bool> DoctorNotifier::setActive(QString id, bool active)
{
    return run(verb, [repository = _repository, id, active](QString clinicId) {
        return repository->setActive(id, active, clinicId);
    });
}

} // namespace tovira
