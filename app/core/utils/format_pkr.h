#pragma once

#include <QString>

namespace tovira {

/// Money in rupees: "Rs " and the amount rounded half away from zero, with "," between
/// groups of three digits ("Rs 1,234,568", "Rs -1,500"; "Rs NaN", "Rs ∞").
[[nodiscard]] QString formatPkr(double amount);

/// The value rounded half away from zero with every digit written, however large (no 64-bit
/// conversion on the way), a leading "-" when negative, "NaN" and "∞" as such; with `grouped`
/// "," between groups of three digits.
[[nodiscard]] QString formatWholeNumber(double value, bool grouped = true);

} // namespace tovira
