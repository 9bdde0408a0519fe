/*
 * Runs each appointment change as a repository call through runOnRepository, moving the
 * appointment or id into it.
 */
#include "features/appointments/providers/appointment_notifier.h"

#include "repositories/appointment_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
// Passed by all four operations, cancelling and checking in included, so a new wording affects
// each of them.
const QString verb = u"schedule an appointment"_s;
}

QCoro::Task<bool> AppointmentNotifier::create(Appointment appointment)
{
    return runOnRepository(verb, &AppointmentRepository::createAppointment, std::move(appointment));
}

QCoro::Task<bool> AppointmentNotifier::update(Appointment appointment)
{
    return runOnRepository(verb, &AppointmentRepository::updateAppointment, std::move(appointment));
}

QCoro::Task<bool> AppointmentNotifier::cancel(QString id)
{
    return runOnRepository(verb, &AppointmentRepository::cancel, std::move(id));
}

QCoro::Task<bool> AppointmentNotifier::setStatus(QString id)
{
    // AppointmentListModel compares against this same text to withdraw the check-in button.
    return runOnRepository(verb, &AppointmentRepository::setStatus, std::move(id), u"checked_in"_s);
}

} // namespace tovira
