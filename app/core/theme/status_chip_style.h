#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

namespace tovira {

/// Colour and label of a record's status as the status chip shows it.
namespace StatusChipStyle {

/// The meaning colour of a status, matched without regard to case; grey when unknown.
[[nodiscard]] QColor colorFor(QStringView status);

/// The status split at "_", each non-empty word's first character upper-cased, joined by spaces.
[[nodiscard]] QString display(QStringView status);

} // namespace StatusChipStyle

} // namespace tovira
