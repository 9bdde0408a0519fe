/*
 * Turns appointment calls into requests on the appointments table: the bodies are built here,
 * while RemoteTable sends them and converts the answers.
 */
#include "services/database/appointment_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

AppointmentService::AppointmentService(SupabaseClient &client)
    : _appointments(client, u"appointments"_s)
{
}

// Not a coroutine: the body is complete before the task is returned, so neither reference has to
// outlive the call.
QCoro::Task<Appointment> AppointmentService::pushAppointment(
    const Appointment &appointment, const QString &createdBy) const
{
    return _appointments.push<Appointment>(appointment.toInsertJson(createdBy).toJson());
}

QCoro::Task<Appointment> AppointmentService::updateAppointmentStatus(
    const QString &id, const QString &status) const
{
    // The body holds status alone, so no other column is overwritten with an older local value.
    return _appointments.change<Appointment>(id, JsonObjectBuilder().add(u"status"_s, status).toJson());
}

QCoro::Task<QList<Appointment>> AppointmentService::pullAppointmentsSince(const DateTime &since) const
{
    return _appointments.pullSince<Appointment>(u"updated_at"_s, since);
}

} // namespace tovira
