#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// One navigation entry of the side bar, the dashboard drawer and its quick actions.
class AppNavItem
{
    Q_GADGET
    QML_VALUE_TYPE(appNavItem)
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)

public:
    QString path;
    /// Ligature name of the glyph in the Material icon font.
    QString icon;
    QString label;
    QColor accent;

    friend bool operator==(const AppNavItem &, const AppNavItem &) = default;
};

/// The twelve navigation entries, in their display order.
[[nodiscard]] const QList<AppNavItem> &appNavItems();

} // namespace tovira
