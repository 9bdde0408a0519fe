/*
 * Supplies the fonts, the two themes and the colours that depend on brightness. Both themes come
 * from _buildTheme and are cached in function-local statics, as are the font families they start
 * from. The font lookups need a running QGuiApplication, so the first use must come after its
 * creation.
 */
#include "core/theme/app_theme.h"

#include "core/theme/arabic_script_fallback.h"
#include "core/theme/status_chip_style.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Changes a copy, so one base font can serve every style. A spacing of 0 leaves the base's own
// spacing alone; other values are in pixels.
QFont styled(const QFont &base, int pixelSize, QFont::Weight weight, qreal letterSpacing = 0)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Gives an empty string when Inter is neither listed nor loadable, which tells fontFamily() to use
// the system font.
QString loadInter()
{
    const QString family = u"Inter"_s;
    if (QFontDatabase::hasFamily(family))
        return family;
    // Some platform plug-ins (offscreen) do not list fontconfig's families: load the files.
    const QDir dir(u"/usr/share/fonts/opentype/inter"_s);
    for (const QString &file : dir.entryList({ u"Inter-*.otf"_s }, QDir::Files)) {
        if (file.contains(u"Italic"_s))
            continue;
        QFontDatabase::addApplicationFont(dir.filePath(file));
    }
    // Asks the database again, since the directory may be missing or its files may have failed to
    // load.
    return QFontDatabase::hasFamily(family) ? family : QString();
}

} // namespace

AppTheme::AppTheme(QObject *parent)
    : QObject(parent)
{
}

// The QML engine calls this to obtain the singleton. The instance is shared and belongs to the
// application object, so the engine is told not to delete it; otherwise it could be destroyed
// while C++ or another engine still holds the pointer.
AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    static AppTheme *instance = new AppTheme(qGuiApp);
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString AppTheme::fontFamily()
{
    // The lambda runs once, so the fallback for Arabic script is registered a single time, for
    // whichever family was chosen.
    static const QString family = [] {
        const QString inter = loadInter();
        const QString chosen
            = inter.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : inter;
        addArabicScriptFallback(chosen);
        return chosen;
    }();
    return family;
}

QString AppTheme::iconFontFamily()
{
    static const QString family = [] {
        const QString name = u"Material Icons"_s;
        if (!QFontDatabase::hasFamily(name))
            QFontDatabase::addApplicationFont(
                u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s);
        // The name is returned even if the file could not be loaded; Qt then substitutes another
        // font.
        return name;
    }();
    return family;
}

// Only the family of textTheme really matters here, as styled() replaces size and weight for each
// style.
AppThemeData AppTheme::_buildTheme(const QColor &pageBackground, const QFont &textTheme, const QColor &border,
    bool dark, const QColor &surface)
{
    AppThemeData theme;
    theme.dark = dark;
    theme.pageBackground = pageBackground;
    theme.surface = surface;
    theme.border = border;
    theme.appBarText = dark ? QColor(Qt::white) : QColor(0xFF1E293Bu);
    theme.inputFill = dark ? QColor(0xFF243044u) : QColor(Qt::white);
    theme.textPrimary = dark ? QColor(0xFFF1F5F9u) : QColor(0xFF1E293Bu);
    theme.primary = primaryColor();
    theme.onPrimary = Qt::white;
    theme.error = errorColor();
    theme.textButton = QColor(0xFF2563EBu);

    // Sizes of the default Material 3 type scale; the named styles are adjusted on top.
    theme.headlineSmall = styled(textTheme, 24, QFont::Bold, -0.3);
    theme.titleLarge = styled(textTheme, 22, QFont::Bold, -0.2);
    theme.titleMedium = styled(textTheme, 16, QFont::Medium);
    theme.bodyLarge = styled(textTheme, 16, QFont::Normal);
    theme.bodyMedium = styled(textTheme, 14, QFont::Normal);
    // QFont has no line height, so it is carried as a separate number.
    theme.bodyMediumLineHeight = 1.4;
    theme.bodySmall = styled(textTheme, 12, QFont::Normal);
    theme.labelLarge = styled(textTheme, 14, QFont::Medium);
    return theme;
}

const AppThemeData &AppTheme::lightTheme()
{
    static const AppThemeData theme = _buildTheme(
        QColor(0xFFF8FAFCu), QFont(fontFamily()), QColor(0xFFE2E8F0u), false, QColor(Qt::white));
    return theme;
}

const AppThemeData &AppTheme::darkTheme()
{
    static const AppThemeData theme = _buildTheme(
        QColor(0xFF0F172Au), QFont(fontFamily()), QColor(0xFF334155u), true, QColor(0xFF1E293Bu));
    return theme;
}

QColor AppTheme::textSecondary(bool dark)
{
    return dark ? QColor(0xFFA9B6BFu) : QColor(0xFF64748Bu);
}

// The same values are passed to _buildTheme as the border of each theme; change them together so
// both sources agree.
QColor AppTheme::borderColor(bool dark)
{
    return dark ? QColor(0xFF334155u) : QColor(0xFFE2E8F0u);
}

// Matches the surface colour given to each theme.
QColor AppTheme::cardBackground(bool dark)
{
    return dark ? QColor(0xFF1E293Bu) : QColor(Qt::white);
}

QColor AppTheme::primarySoftOf(bool dark)
{
    return dark ? QColor(0xFF2E2A5Cu) : QColor(0xFFEDE9FEu);
}

// The alpha 0x99 is 153 of 255, or 60 percent. fromRgba is needed to keep it, because the QColor
// constructor that takes a plain QRgb ignores alpha.
QColor AppTheme::dimColor(bool dark)
{
    // Light keeps Material's veil; dark needs black to stay darker than its near-black page.
    return QColor::fromRgba(dark ? 0x99000000u : 0x99303030u);
}

QColor AppTheme::statusColor(const QString &status)
{
    return StatusChipStyle::colorFor(status);
}

QString AppTheme::statusLabel(const QString &status)
{
    return StatusChipStyle::display(status);
}

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with opacity
// 0.5 ends at 0.25.
QColor AppTheme::withOpacity(const QColor &color, qreal opacity)
{
    QColor tinted = color;
    tinted.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return tinted;
}

QVariantList AppTheme::navItemsForQml() const
{
    QVariantList list;
    // Wrapping each entry in a QVariant lets QML read its path, icon, label and accent by property
    // name.
    for (const AppNavItem &item : appNavItems())
        list.append(QVariant::fromValue(item));
    return list;
}

} // namespace tovira
