#pragma once

#include "core/theme/app_nav_item.h"
#include "core/theme/app_theme_data.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tovira {

/// The light and dark themes, the brightness-dependent colour helpers and the shared palette.
///
/// QML reads it as a singleton; a control passes the brightness in force at its place
/// (`Material.theme === Material.Dark`) to the helpers.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tovira::AppThemeData lightTheme READ lightThemeData CONSTANT)
    Q_PROPERTY(tovira::AppThemeData darkTheme READ darkThemeData CONSTANT)
    Q_PROPERTY(QColor seed READ seedColor CONSTANT)
    Q_PROPERTY(QColor primary READ primaryColor CONSTANT)
    Q_PROPERTY(QColor error READ errorColor CONSTANT)
    Q_PROPERTY(QColor success READ successColor CONSTANT)
    Q_PROPERTY(QColor warning READ warningColor CONSTANT)
    Q_PROPERTY(QColor caution READ cautionColor CONSTANT)
    Q_PROPERTY(QColor info READ infoColor CONSTANT)
    Q_PROPERTY(QColor disabledText READ disabledTextColor CONSTANT)
    Q_PROPERTY(QColor disabledIcon READ disabledIconColor CONSTANT)
    Q_PROPERTY(QColor shellBackground READ shellBackgroundColor CONSTANT)
    Q_PROPERTY(QColor shellSurface READ shellSurfaceColor CONSTANT)
    Q_PROPERTY(QColor shellDivider READ shellDividerColor CONSTANT)
    Q_PROPERTY(QColor shellText READ shellTextColor CONSTANT)
    Q_PROPERTY(QColor shellMutedText READ shellMutedTextColor CONSTANT)
    Q_PROPERTY(QColor brandGradientStart READ brandGradientStartColor CONSTANT)
    Q_PROPERTY(QColor brandGradientEnd READ brandGradientEndColor CONSTANT)
    Q_PROPERTY(QColor authFieldFill READ authFieldFillColor CONSTANT)
    Q_PROPERTY(QColor authFieldBorderLight READ authFieldBorderLightColor CONSTANT)
    Q_PROPERTY(QColor authFieldBorderDark READ authFieldBorderDarkColor CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(int wideLayoutMinWidth READ wideLayoutMinWidth CONSTANT)
    Q_PROPERTY(QVariantList appNavItems READ navItemsForQml CONSTANT)

public:
    explicit AppTheme(QObject *parent = nullptr);

    static AppTheme *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static const AppThemeData &lightTheme();
    [[nodiscard]] static const AppThemeData &darkTheme();

    [[nodiscard]] static QColor seedColor() { return QColor(0xFF6C5CE7u); }
    [[nodiscard]] static QColor primaryColor() { return QColor(0xFF6C5CE7u); }
    [[nodiscard]] static QColor errorColor() { return QColor(0xFFEF4444u); }
    // Tones shared by both brightnesses: figures, chips and icons that carry a meaning.
    [[nodiscard]] static QColor successColor() { return QColor(0xFF22C55Eu); }
    [[nodiscard]] static QColor warningColor() { return QColor(0xFFF59E0Bu); }
    /// A stronger orange than the warning, for notices that ask the user to look.
    [[nodiscard]] static QColor cautionColor() { return QColor(0xFFEF6C00u); }
    [[nodiscard]] static QColor infoColor() { return QColor(0xFF06B6D4u); }
    /// Text and icons of a record that is switched off.
    [[nodiscard]] static QColor disabledTextColor() { return QColor(0xFF9E9E9Eu); }
    [[nodiscard]] static QColor disabledIconColor() { return QColor(0xFFBDBDBDu); }
    // The dark chrome of the side bar and the snack bar, the same in both brightnesses.
    [[nodiscard]] static QColor shellBackgroundColor() { return QColor(0xFF0F172Au); }
    [[nodiscard]] static QColor shellSurfaceColor() { return QColor(0xFF1E293Bu); }
    [[nodiscard]] static QColor shellDividerColor() { return QColor(0xFF334155u); }
    [[nodiscard]] static QColor shellTextColor() { return QColor(0xFFCBD5E1u); }
    [[nodiscard]] static QColor shellMutedTextColor() { return QColor(0xFF94A3B8u); }
    // The sign-in pages' brand gradient (hero and primary button) and their input fields.
    [[nodiscard]] static QColor brandGradientStartColor() { return QColor(0xFF7A6CF0u); }
    [[nodiscard]] static QColor brandGradientEndColor() { return QColor(0xFF5B4FE0u); }
    [[nodiscard]] static QColor authFieldFillColor() { return QColor(0xFFF4F2FFu); }
    [[nodiscard]] static QColor authFieldBorderLightColor() { return QColor(0xFFE2E8F0u); }
    [[nodiscard]] static QColor authFieldBorderDarkColor() { return QColor(0xFF3B3F6Bu); }

    /// Inter when the system has it, else the default sans family.
    [[nodiscard]] static QString fontFamily();
    [[nodiscard]] static QString iconFontFamily();
    /// Windows at least this wide (logical pixels) get the two-pane layouts.
    [[nodiscard]] static int wideLayoutMinWidth() { return 900; }

    Q_INVOKABLE static QColor textSecondary(bool dark);
    Q_INVOKABLE static QColor borderColor(bool dark);
    Q_INVOKABLE static QColor cardBackground(bool dark);
    Q_INVOKABLE static QColor primarySoftOf(bool dark);
    /// The layer behind modal dialogs: a dark veil in both brightnesses.
    Q_INVOKABLE static QColor dimColor(bool dark);
    Q_INVOKABLE static tovira::AppThemeData theme(bool dark) { return dark ? darkTheme() : lightTheme(); }

    Q_INVOKABLE static QColor statusColor(const QString &status);
    Q_INVOKABLE static QString statusLabel(const QString &status);
    /// The colour at the given opacity (0..1), for tints such as chip backgrounds.
    Q_INVOKABLE static QColor withOpacity(const QColor &color, qreal opacity);

private:
    [[nodiscard]] AppThemeData lightThemeData() const { return lightTheme(); }
    [[nodiscard]] AppThemeData darkThemeData() const { return darkTheme(); }
    [[nodiscard]] QVariantList navItemsForQml() const;

    static AppThemeData _buildTheme(const QColor &pageBackground, const QFont &textTheme,
        const QColor &border, bool dark, const QColor &surface);
};

} // namespace tovira
