#pragma once

#include <QString>

#include <optional>

namespace tovira {

/// An optional field as typed: the text trimmed, none when nothing is left.
[[nodiscard]] inline std::optional<QString> trimmedTextOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace tovira
