/*
 * Lets a coroutine run with nobody awaiting it: a wrapper awaits the task and turns a
 * std::exception into a log warning.
 */
#include "features/appointments/screens/appointment_operations.h"

#include <exception>

namespace tovira {

Q_LOGGING_CATEGORY(lcAppointmentsScreen, "tovira.appointments.screen")

void detachAppointmentOperation(QCoro::Task<void> task)
{
    // The task comes in as a parameter, which the coroutine frame keeps; a capture would die with
    // the temporary lambda.
    [](QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (const std::exception &error) {
            qCWarning(lcAppointmentsScreen) << "appointment operation failed:" << error.what();
        }
    }(std::move(task));
}

} // namespace tovira
