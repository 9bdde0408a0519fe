#pragma once

#include <QFont>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPdf)

namespace tovira {

/// The typeface of the printed documents: a free font with Helvetica's metrics, so that
/// texts measure and wrap on paper as the documents were designed.
class PdfFonts
{
public:
    /// The family name; loads the font files on first use (a QGuiApplication must exist).
    [[nodiscard]] static QString family();
    /// A font of the family at a size in points, without kerning (as the standard PDF
    /// Helvetica is set).
    [[nodiscard]] static QFont font(qreal pointSize, bool bold);
};

} // namespace tovira
