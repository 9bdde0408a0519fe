#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <optional>

namespace tovira {

/// What a routed page is built from besides its path.
enum class PageInput { none, patient, patientAndVisit };

/// One routed page: its path pattern (":name" segments are parameters) and how it is shown.
struct RouteDefinition
{
    QString path;
    /// The QML component of the page.
    QString page;
    /// Shown inside the responsive frame rather than filling the window alone.
    bool framed = false;
    PageInput input = PageInput::none;
    /// Shown by the placeholder page of a screen that is not there yet.
    QString title;
};

/// A location read against the route table: the route that matched and its parameters.
struct RouteMatch
{
    int routeIndex = -1;
    /// The concrete path that matched (the query part left out).
    QString path;
    QVariantMap params;

    [[nodiscard]] const RouteDefinition &route() const;
};

/// The routed pages in matching order: the first route whose pattern matches wins.
class RouteTable
{
public:
    [[nodiscard]] static const QList<RouteDefinition> &routes();
    /// Matches whole segments only: "/billing/" and "/patients//edit" match no route.
    [[nodiscard]] static std::optional<RouteMatch> match(QStringView location);
    /// The location's path without its query or fragment part.
    [[nodiscard]] static QStringView pathOf(QStringView location);
};

} // namespace tovira
