/*
 * Offers appointment requests as tasks over a single RemoteTable, which turns their failures into
 * AppExceptions.
 */
#pragma once

#include "models/appointment.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes appointments, changes their status and pulls the changed ones.
class AppointmentService
{
public:
    // The client must outlive the service, since the table keeps only its address.
    explicit AppointmentService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Appointment> pushAppointment(
        const Appointment &appointment, const QString &createdBy) const;
    // Exactly one row is asked for, so an id that matches none fails instead of answering an empty
    // appointment.
    [[nodiscard]] QCoro::Task<Appointment> updateAppointmentStatus(
        const QString &id, const QString &status) const;
    [[nodiscard]] QCoro::Task<QList<Appointment>> pullAppointmentsSince(const DateTime &since) const;

private:
    RemoteTable _appointments;
};

} // namespace tovira
