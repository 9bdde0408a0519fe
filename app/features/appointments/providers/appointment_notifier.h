#pragma once

#include "models/appointment.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class AppointmentRepository;

/// The appointments screen's state: busy flag and failure text.
struct AppointmentActionState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// Schedules, edits, checks in and cancels appointments of the signed-in user's clinic; each
/// operation answers whether it succeeded and leaves its failure's text in the state.
class AppointmentNotifier : public ActionNotifierOf<AppointmentActionState>
{
    Q_OBJECT

public:
    AppointmentNotifier(std::shared_ptr<AppointmentRepository> repository, SignedInProfile profile,
        QObject *parent = nullptr);

    QCoro::Task<bool> create(Appointment appointment);
    QCoro::Task<bool> update(Appointment appointment);
    QCoro::Task<bool> cancel(QString id);
    /// The check-in: sets "checked_in" and no other status.
    QCoro::Task<bool> setStatus(QString id);

private:
    QCoro::Task<bool> _run(std::function<QCoro::Task<void>(QString)> operation);

    std::shared_ptr<AppointmentRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
