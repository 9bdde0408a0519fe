#pragma once

#include "features/doctors/providers/doctor_notifier.h"
#include "platform/providers/provider_container.h"
#include "repositories/doctor_repository.h"

#include <QList>

#include <memory>

namespace tovira {

extern const Provider<std::shared_ptr<DoctorRepository>> doctorRepositoryProvider;
extern const Provider<std::shared_ptr<DoctorNotifier>> doctorFormProvider;
/// Every doctor of the current clinic by name; [] when signed out.
extern const Provider<AsyncValue<QList<Doctor>>> allDoctorsProvider;
/// The current clinic's active doctors by name; [] when signed out.
extern const Provider<AsyncValue<QList<Doctor>>> activeDoctorsProvider;

} // namespace tovira
