#pragma once

#include <QString>

#include <optional>

namespace tovira {

/// Checks of form fields: nothing for a valid value, else the sentence shown under the field.
class Validators
{
public:
    /// Invalid when absent or blank after trimming: the label and " is required".
    [[nodiscard]] static std::optional<QString> required(
        const std::optional<QString> &value, const QString &label);
    /// The trimmed value must look like name@domain.tld (a top-level label of 2 to 4 characters).
    [[nodiscard]] static std::optional<QString> email(const std::optional<QString> &value);
    /// At least 6 UTF-16 code units; nothing is trimmed.
    [[nodiscard]] static std::optional<QString> password(const std::optional<QString> &value);
};

} // namespace tovira
