#pragma once

#include <QLoggingCategory>

#include <qcoro/qcorotask.h>

namespace tovira {

Q_DECLARE_LOGGING_CATEGORY(lcAppointmentsScreen)

/// Starts an operation of the appointments page or its dialog without waiting; what it throws
/// is logged, not shown.
void detachAppointmentOperation(QCoro::Task<void> task);

} // namespace tovira
