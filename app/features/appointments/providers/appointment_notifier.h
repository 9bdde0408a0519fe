#pragma once

#include "models/appointment.h"
#include "platform/providers/action_notifier.h"
#include "repositories/appointment_repository.h"

namespace tovira {

/// The appointments screen's state: busy flag and failure text.
using AppointmentActionState = ActionState;

/// Schedules, edits, checks in and cancels appointments of the signed-in user's clinic; each
/// operation answers whether it succeeded and leaves its failure's text in the state.
class AppointmentNotifier
    : public RepositoryForwardingNotifier<AppointmentRepository, u"schedule an appointment">
{
    Q_OBJECT

public:
    using RepositoryForwardingNotifier::RepositoryForwardingNotifier;

    QCoro::Task<bool> create(Appointment appointment)
    {
        return forward(&AppointmentRepository::createAppointment, std::move(appointment));
    }
    QCoro::Task<bool> update(Appointment appointment)
    {
        return forward(&AppointmentRepository::updateAppointment, std::move(appointment));
    }
    QCoro::Task<bool> cancel(QString id) { return forward(&AppointmentRepository::cancel, std::move(id)); }
    /// The check-in: sets "checked_in" and no other status.
    QCoro::Task<bool> setStatus(QString id)
    {
        return forward(&AppointmentRepository::setStatus, std::move(id), QStringLiteral("checked_in"));
    }
};

} // namespace tovira
