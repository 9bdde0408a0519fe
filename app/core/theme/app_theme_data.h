#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// One built theme (light or dark): the colours, radii and text styles screens read.
class AppThemeData
{
    Q_GADGET
    QML_VALUE_TYPE(appThemeData)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor appBarText MEMBER appBarText CONSTANT)
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor textButton MEMBER textButton CONSTANT)
    Q_PROPERTY(QFont headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(QFont bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(qreal bodyMediumLineHeight MEMBER bodyMediumLineHeight CONSTANT)
    Q_PROPERTY(QFont bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge MEMBER labelLarge CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(int inputPaddingX MEMBER inputPaddingX CONSTANT)
    Q_PROPERTY(int inputPaddingY MEMBER inputPaddingY CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonMinHeight MEMBER buttonMinHeight CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)

public:
    bool dark = false;
    QColor pageBackground;
    QColor surface;
    QColor border;
    QColor appBarText;
    QColor inputFill;
    QColor textPrimary;
    QColor primary;
    QColor onPrimary;
    QColor error;
    QColor textButton;
    QFont headlineSmall;
    QFont titleLarge;
    QFont titleMedium;
    QFont bodyLarge;
    QFont bodyMedium;
    qreal bodyMediumLineHeight = 1.4;
    QFont bodySmall;
    QFont labelLarge;
    int inputRadius = 12;
    int inputPaddingX = 16;
    int inputPaddingY = 14;
    int buttonRadius = 12;
    int buttonMinHeight = 48;
    int cardRadius = 16;
};

} // namespace tovira
