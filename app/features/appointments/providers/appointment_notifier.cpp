#include "features/appointments/providers/appointment_notifier.h"

#include "repositories/appointment_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"schedule an appointment"_s;
}

QCoro::Task<bool> AppointmentNotifier::create(Appointment appointment)
{
    return run(verb, [repository = _repository, appointment](QString clinicId) {
        return discardResult(repository->createAppointment(appointment, clinicId));
    });
}

QCoro::Task<bool> AppointmentNotifier::update(Appointment appointment)
{
    return run(verb, [repository = _repository, appointment](QString clinicId) {
        return discardResult(repository->updateAppointment(appointment, clinicId));
    });
}

QCoro::Task<bool> AppointmentNotifier::cancel(QString id)
{
    return run(
        verb, [repository = _repository, id](QString clinicId) { return repository->cancel(id, clinicId); });
}

QCoro::Task<bool> AppointmentNotifier::setStatus(QString id)
{
    return run(verb, [repository = _repository, id](QString clinicId) {
        return repository->setStatus(id, u"checked_in"_s, clinicId);
    });
}

} // namespace tovira
