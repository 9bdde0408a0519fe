#include "core/theme/frame_navigation.h"

#include "core/auth/route_permissions.h"
#include "core/utils/notifying_setter.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QList<BottomNavDestination> &primaryDestinations()
{
    // The icon font holds filled glyphs only (no "home_outlined", "settings_outlined"): where no
    // outlined form exists the filled one stands in, told apart by its colour.
    static const QList<BottomNavDestination> destinations {
        { u"/dashboard"_s, u"Dashboard"_s, u"home"_s, u"home"_s },
        { u"/patients/search"_s, u"Patients"_s, u"people"_s, u"people_outline"_s },
        { u"/reports"_s, u"Reports"_s, u"bar_chart"_s, u"insert_chart_outlined"_s },
        { u"/settings"_s, u"Settings"_s, u"settings"_s, u"settings"_s },
    };
    return destinations;
}

bool mayOpen(std::optional<UserRole> role, const QString &path)
{
    return !role || RoutePermissions::canAccess(path, *role);
}

/// The entries of `all` whose page the role may open, in their order.
template<class Entry>
QList<Entry> openableBy(std::optional<UserRole> role, const QList<Entry> &all)
{
    QList<Entry> entries;
    for (const Entry &entry : all) {
        if (mayOpen(role, entry.path))
            entries.append(entry);
    }
    return entries;
}

} // namespace

FrameNavigation::FrameNavigation(QObject *parent)
    : QObject(parent)
{
}

void FrameNavigation::setCurrentPath(const QString &path)
{
    setNotifying(this, _currentPath, path, &FrameNavigation::changed);
}

QString FrameNavigation::roleName() const
{
    return _role ? UserRoleX::name(*_role) : QString();
}

void FrameNavigation::setRoleName(const QString &role)
{
    setRole(role.isEmpty() ? std::nullopt : std::optional<UserRole>(UserRoleX::fromString(role)));
}

void FrameNavigation::setRole(std::optional<UserRole> role)
{
    setNotifying(this, _role, role, &FrameNavigation::changed);
}

void FrameNavigation::setWidth(qreal width)
{
    if (qFuzzyCompare(width, _width))
        return;
    _width = width;
    Q_EMIT changed();
}

namespace {
qreal sharedSidebarOffset = 0;
}

qreal FrameNavigation::sidebarOffset()
{
    return sharedSidebarOffset;
}

void FrameNavigation::setSidebarOffset(qreal offset)
{
    if (qFuzzyCompare(offset, sharedSidebarOffset))
        return;
    sharedSidebarOffset = offset;
    Q_EMIT sidebarOffsetChanged();
}

bool FrameNavigation::dashboardSelected() const
{
    return _currentPath == u"/dashboard"_s;
}

bool FrameNavigation::showAnalyticsCard() const
{
    return mayOpen(_role, u"/reports"_s);
}

bool FrameNavigation::isPrimaryDestination(const QString &path)
{
    for (const auto &destination : primaryDestinations()) {
        if (destination.path == path)
            return true;
    }
    return false;
}

QList<AppNavItem> FrameNavigation::sidebarEntries(std::optional<UserRole> role)
{
    return openableBy(role, appNavItems());
}

QList<BottomNavDestination> FrameNavigation::bottomDestinations(std::optional<UserRole> role)
{
    return openableBy(role, primaryDestinations());
}

void FrameNavigation::selectBottomDestination(const QString &path)
{
    if (path != _currentPath)
        Q_EMIT navigate(path);
}

void FrameNavigation::open(const QString &path)
{
    Q_EMIT navigate(path);
}

QVariantList FrameNavigation::sidebarEntriesForQml() const
{
    QVariantList list;
    for (const AppNavItem &item : sidebarEntries(_role)) {
        list.append(
            QVariantMap { { u"path"_s, item.path }, { u"icon"_s, item.icon }, { u"label"_s, item.label },
                { u"accent"_s, item.accent }, { u"selected"_s, item.path == _currentPath } });
    }
    return list;
}

QVariantList FrameNavigation::bottomDestinationsForQml() const
{
    QVariantList list;
    for (const auto &destination : bottomDestinations(_role)) {
        const bool selected = destination.path == _currentPath;
        list.append(QVariantMap { { u"path"_s, destination.path }, { u"label"_s, destination.label },
            { u"icon"_s, selected ? destination.selectedIcon : destination.icon },
            { u"selected"_s, selected } });
    }
    return list;
}

} // namespace tovira
