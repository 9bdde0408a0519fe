/*
 * Picks one font family for the printed text and builds fonts from it. Known font files are tried
 * first, then families the system reports, then Qt's default family with a warning. The choice is
 * made at the first request and held for the rest of the process, so documents made in one run
 * share a family.
 */
#include "services/pdf/pdf_fonts.h"

#include "core/theme/arabic_script_fallback.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcPdf, "tovira.pdf")

namespace tovira {
namespace {

struct FontFiles
{
    QString regular;
    QString bold;
};

// Metric-compatible with Helvetica, in order of preference.
const FontFiles candidates[] = {
    { u"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"_s,
        u"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"_s },
    { u"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"_s,
        u"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"_s },
    { u"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"_s,
        u"/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf"_s },
};

const QStringList installedFamilies = { u"Liberation Sans"_s, u"Nimbus Sans"_s, u"Arial"_s, u"Helvetica"_s };

QString loadFamily()
{
    for (const FontFiles &files : candidates) {
        // A candidate counts only with both weights present, so that bold text has a bold face to
        // draw from.
        if (!QFile::exists(files.regular) || !QFile::exists(files.bold))
            continue;
        const int regular = QFontDatabase::addApplicationFont(files.regular);
        const int bold = QFontDatabase::addApplicationFont(files.bold);
        // addApplicationFont returns -1 for a file it cannot load; the next pair is tried then.
        if (regular < 0 || bold < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(regular);
        if (!families.isEmpty())
            return families.first();
    }
    const QStringList available = QFontDatabase::families();
    for (const QString &family : installedFamilies) {
        if (available.contains(family))
            return family;
    }
    qCWarning(lcPdf) << "No Helvetica-metric font found; printed texts may wrap differently";
    return QFont().defaultFamily();
}

} // namespace

QString PdfFonts::family()
{
    // A static local is initialised once, even with concurrent first calls, so the files are not
    // registered again for each font.
    static const QString loaded = [] {
        const QString family = loadFamily();
        addArabicScriptFallback(family);
        return family;
    }();
    return loaded;
}

QFont PdfFonts::font(qreal pointSize, bool bold)
{
    QFont font(family());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setKerning(false);
    // Hinting would fit glyphs to the pixel grid, which is whole points at 72 dpi, and so disturb
    // the measured widths.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace tovira
