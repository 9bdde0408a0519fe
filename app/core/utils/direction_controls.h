#pragma once

#include <QString>

namespace tovira {

/// True for the characters that turn the direction of the text after them: the embeddings
/// and overrides (U+202A-U+202E) and the isolates (U+2066-U+2069).
[[nodiscard]] constexpr bool isDirectionControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

/// A text from a user or the backend as it may be drawn or printed: without direction
/// controls, so that a name cannot reverse itself or the texts that follow it. The natural
/// direction of each script (Urdu right to left, digits and Latin left to right) stays.
[[nodiscard]] QString withoutDirectionControls(const QString &text);

} // namespace tovira
