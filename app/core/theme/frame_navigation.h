#pragma once

#include "core/auth/user_role.h"
#include "core/theme/app_nav_item.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// One destination of the compact layout's bottom navigation.
struct BottomNavDestination
{
    QString path;
    QString label;
    /// Icon font ligatures: shown when selected, and otherwise.
    QString selectedIcon;
    QString icon;
};

/// What the responsive frame shows around a page: the layout for the window's width, and the
/// side bar's and bottom navigation's entries for the signed-in role and the current path.
class FrameNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPath READ currentPath WRITE setCurrentPath NOTIFY changed)
    /// The signed-in profile's role name ("admin", "doctor", "receptionist"); empty for none.
    Q_PROPERTY(QString role READ roleName WRITE setRoleName NOTIFY changed)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool showBottomNav READ showBottomNav NOTIFY changed)
    Q_PROPERTY(bool dashboardSelected READ dashboardSelected NOTIFY changed)
    /// Side-bar entries: maps of path, icon, label, accent and selected.
    Q_PROPERTY(QVariantList sidebarEntries READ sidebarEntriesForQml NOTIFY changed)
    Q_PROPERTY(bool showAnalyticsCard READ showAnalyticsCard NOTIFY changed)
    /// Bottom destinations: maps of path, label, icon (the one for its state) and selected.
    Q_PROPERTY(QVariantList bottomDestinations READ bottomDestinationsForQml NOTIFY changed)
    /// How far the side bar is scrolled; shared by every frame, since each page has its own, so
    /// that the list stays where the user left it across navigations.
    Q_PROPERTY(qreal sidebarOffset READ sidebarOffset WRITE setSidebarOffset NOTIFY sidebarOffsetChanged)

public:
    static constexpr qreal wideMinWidth = 900;

    explicit FrameNavigation(QObject *parent = nullptr);

    [[nodiscard]] const QString &currentPath() const { return _currentPath; }
    void setCurrentPath(const QString &path);
    [[nodiscard]] QString roleName() const;
    void setRoleName(const QString &role);
    void setRole(std::optional<UserRole> role);
    [[nodiscard]] qreal width() const { return _width; }
    void setWidth(qreal width);
    [[nodiscard]] static qreal sidebarOffset();
    void setSidebarOffset(qreal offset);

    [[nodiscard]] bool wide() const { return isWide(_width); }
    [[nodiscard]] bool showBottomNav() const { return !wide() && isPrimaryDestination(_currentPath); }
    [[nodiscard]] bool dashboardSelected() const;
    [[nodiscard]] bool showAnalyticsCard() const;

    [[nodiscard]] static bool isWide(qreal width) { return width >= wideMinWidth; }
    /// One of the four primary pages, compared exactly.
    [[nodiscard]] static bool isPrimaryDestination(const QString &path);
    /// The entries a role may open; every entry when no role is known.
    [[nodiscard]] static QList<AppNavItem> sidebarEntries(std::optional<UserRole> role);
    [[nodiscard]] static QList<BottomNavDestination> bottomDestinations(std::optional<UserRole> role);

    /// A tap on a bottom destination: goes there unless it is the current page already.
    Q_INVOKABLE void selectBottomDestination(const QString &path);
    /// A tap on a side-bar entry, the dashboard entry or the analytics card.
    Q_INVOKABLE void open(const QString &path);

Q_SIGNALS:
    void changed();
    void sidebarOffsetChanged();
    /// The frame asks to replace the page stack with this path's page.
    void navigate(const QString &path);

private:
    [[nodiscard]] QVariantList sidebarEntriesForQml() const;
    [[nodiscard]] QVariantList bottomDestinationsForQml() const;

    QString _currentPath;
    std::optional<UserRole> _role;
    qreal _width = 0;
};

} // namespace tovira
