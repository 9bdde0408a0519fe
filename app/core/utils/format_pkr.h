#pragma once

#include <QString>

namespace tovira {

/// Money in rupees: "Rs " and the amount rounded half away from zero, with "," between
/// groups of three digits ("Rs 1,234,568", "Rs -1,500"; "Rs NaN", "Rs ∞").
[[nodiscard]] QString formatPkr(double amount);

} // namespace tovira
