#pragma once

#include "models/prescription_item.h"

#include <QString>

namespace tovira {

/// How many units a prescription line calls for: the doses per day (the digit runs of the
/// frequency, summed) times the length in days (the first digit run of the duration, times 7
/// for weeks or 30 for months); at least 1, and at most what the backend's integer column holds.
[[nodiscard]] qint64 suggestDispenseQty(const PrescriptionItem &line);

/// A typed quantity: the trimmed text as a whole number, 0 when it is not one or is one the
/// backend's integer column cannot hold.
[[nodiscard]] qint64 typedQuantity(const QString &text);

} // namespace tovira
