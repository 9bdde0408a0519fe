#pragma once

#include "features/appointments/providers/appointment_notifier.h"
#include "platform/providers/list_page.h"
#include "platform/providers/provider_container.h"
#include "repositories/appointment_repository.h"

#include <QList>

#include <memory>

namespace tovira {

extern const Provider<std::shared_ptr<AppointmentRepository>> appointmentRepositoryProvider;
extern const Provider<std::shared_ptr<AppointmentNotifier>> appointmentActionProvider;
/// Every appointment of the current clinic, earliest first; [] when signed out.
extern const Provider<AsyncValue<QList<Appointment>>> appointmentsProvider;
/// The same list read a page at a time, as the appointments screen scrolls; none when signed out.
extern const Provider<AsyncValue<ListPage<Appointment>>> appointmentPagesProvider;
/// Appointments of any status scheduled on today's local day.
extern const Provider<AsyncValue<qint64>> todayAppointmentsCountProvider;
/// The appointments of today and the seven local days after it, earliest first; [] when signed out.
extern const Provider<AsyncValue<QList<Appointment>>> comingWeekAppointmentsProvider;
/// The 14 local days up to today with their counts, oldest first; [] when signed out.
extern const Provider<AsyncValue<QList<std::pair<DateTime, qint64>>>> appointmentsTrendProvider;

} // namespace tovira
