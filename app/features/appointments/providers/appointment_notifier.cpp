#include "features/appointments/providers/appointment_notifier.h"

#include "repositories/appointment_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QCoro::Task<void> discardResult(QCoro::Task<Appointment> task)
{
    co_await std::move(task);
}

} // namespace

AppointmentNotifier::AppointmentNotifier(
    std::shared_ptr<AppointmentRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<bool> AppointmentNotifier::_run(std::function<QCoro::Task<void>(QString)> operation)
{
    return runClinicOperation<AppointmentNotifier, AppointmentActionState>(
        this, _profile, u"schedule an appointment"_s, std::move(operation));
}

QCoro::Task<bool> AppointmentNotifier::create(Appointment appointment)
{
    return _run([repository = _repository, appointment](QString clinicId) {
        return discardResult(repository->createAppointment(appointment, clinicId));
    });
}

QCoro::Task<bool> AppointmentNotifier::update(Appointment appointment)
{
    return _run([repository = _repository, appointment](QString clinicId) {
        return discardResult(repository->updateAppointment(appointment, clinicId));
    });
}

QCoro::Task<bool> AppointmentNotifier::cancel(QString id)
{
    return _run(
        [repository = _repository, id](QString clinicId) { return repository->cancel(id, clinicId); });
}

QCoro::Task<bool> AppointmentNotifier::setStatus(QString id)
{
    return _run([repository = _repository, id](
                    QString clinicId) { return repository->setStatus(id, u"checked_in"_s, clinicId); });
}

} // namespace tovira
