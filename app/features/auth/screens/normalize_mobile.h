#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tovira {

/// A WhatsApp number as international digits (country code first, no plus sign), or nothing
/// when the text is not a usable number. A Pakistani mobile written locally ("0300 1234567")
/// gains the country code 92.
[[nodiscard]] std::optional<QString> normalizeMobile(QStringView text);

} // namespace tovira
