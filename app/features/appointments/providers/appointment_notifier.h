#pragma once

#include "models/appointment.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class AppointmentRepository;

/// The appointments screen's state: busy flag and failure text.
using AppointmentActionState = ActionState;

/// Schedules, edits, checks in and cancels appointments of the signed-in user's clinic; each
/// operation answers whether it succeeded and leaves its failure's text in the state.
class AppointmentNotifier : public RepositoryActionNotifier<AppointmentRepository>
{
    Q_OBJECT

public:
    using RepositoryActionNotifier::RepositoryActionNotifier;

    QCoro::Task<bool> create(Appointment appointment);
    QCoro::Task<bool> update(Appointment appointment);
    QCoro::Task<bool> cancel(QString id);
    /// The check-in: sets "checked_in" and no other status.
    QCoro::Task<bool> setStatus(QString id);
};

} // namespace tovira
