/*
 * Hands each doctor operation to the matching DoctorRepository method through runOnRepository(),
 * passing the same action phrase each time and returning its task. Arguments are taken by value,
 * so moving them on leaves the caller's named objects intact.
 */
#include "features/doctors/providers/doctor_notifier.h"

#include "repositories/doctor_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"manage doctors"_s;
}

QCoro::Task<bool> DoctorNotifier::createDoctor(Doctor doctor)
{
    return runOnRepository(verb, &DoctorRepository::createDoctor, std::move(doctor));
}

QCoro::Task<bool> DoctorNotifier::updateDoctor(Doctor doctor)
{
    return runOnRepository(verb, &DoctorRepository::updateDoctor, std::move(doctor));
}

QCoro::Task<bool> DoctorNotifier::setActive(QString id, bool active)
{
    return runOnRepository(verb, &DoctorRepository::setActive, std::move(id), active);
}

} // namespace tovira
