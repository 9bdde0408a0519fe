#pragma once

#include "services/local_db/sql/table_description.h"

#include <QString>

#include <optional>

namespace tovira::pulled_row_checks {

/// Why a row the backend sent for `table` cannot be stored: an id (the row's own or one it
/// refers to) that is not a UUID, a text longer than the column takes, a number past its column.
/// None when it fits.
[[nodiscard]] std::optional<QString> refusal(const QString &table, const ColumnValues &values);

/// Why a value of the row does not fit what the backend's column takes, or would make the row
/// one that every device's pull refuses: a text longer than ColumnLimits::textMaxChars, a number
/// past its column. None when every value fits. The push asks it before a row leaves.
[[nodiscard]] std::optional<QString> pastColumnLimits(const QString &table, const ColumnValues &values);

/// Whether the text is a UUID in its usual form (36 characters, hyphens in place).
[[nodiscard]] bool isUuid(const QString &text);

} // namespace tovira::pulled_row_checks
