#pragma once

#include "models/doctor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovira {

/// The "Doctor" drop-downs of the patient care pages: "Not specified" first, then the active
/// doctors by name. A chosen doctor who is no longer listed shows as "Not specified" while the
/// page keeps the chosen id.
namespace DoctorChoice {

[[nodiscard]] QStringList labels(const QList<Doctor> &doctors);
/// The entry shown for the chosen id: 0 ("Not specified") unless it is among the doctors.
[[nodiscard]] int shownIndex(const QList<Doctor> &doctors, const std::optional<QString> &doctorId);
/// The id an entry stands for; none for "Not specified" and for an index out of range.
[[nodiscard]] std::optional<QString> idAt(const QList<Doctor> &doctors, int index);

} // namespace DoctorChoice
} // namespace tovira
