#pragma once

#include "repositories/reports_repository.h"

#include <QVariantMap>

namespace tovira {

/// A reports result as QML reads it (bound through a ProviderValue): the range, every figure
/// under its field name, `expensesByCategory` as a list of {category, amount} in the summary's
/// order, and `isOffline`.
[[nodiscard]] QVariantMap reportsResultValue(const ReportsResult &result);

} // namespace tovira
