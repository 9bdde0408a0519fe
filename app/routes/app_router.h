#pragma once

#include "core/navigation/navigator.h"
#include "models/patient.h"
#include "models/user_profile.h"
#include "routes/route_table.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// One page of the router's stack as the root shows it.
class RoutePage
{
    Q_GADGET
    QML_VALUE_TYPE(routePage)
    Q_PROPERTY(QString page READ page)
    Q_PROPERTY(QString location MEMBER location)
    Q_PROPERTY(bool framed READ framed)
    Q_PROPERTY(QVariantMap params READ params)
    Q_PROPERTY(QVariant extra MEMBER extra)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(bool loadsPatient READ loadsPatient)

public:
    RouteMatch match;
    /// The location as asked for, query part included.
    QString location;
    /// A record passed along by the screen that navigated (a Patient, or a map for route 20).
    QVariant extra;

    [[nodiscard]] QString page() const { return match.routeIndex < 0 ? QString() : match.route().page; }
    [[nodiscard]] bool framed() const { return match.routeIndex >= 0 && match.route().framed; }
    [[nodiscard]] QVariantMap params() const { return match.params; }
    [[nodiscard]] QString title() const { return match.routeIndex < 0 ? QString() : match.route().title; }
    /// The matched location: the concrete path without its query part.
    [[nodiscard]] QString path() const { return match.path; }
    /// A patient page reached by its path alone: the patient is loaded by its id.
    [[nodiscard]] bool loadsPatient() const;
};

/// The application's router: a page stack over the route table, with the redirects applied
/// before every navigation is shown, judged by the signed-in profile it holds.
class AppRouter : public QObject, public Navigator
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router provider")
    Q_PROPERTY(tovira::RoutePage current READ current NOTIFY pagesChanged)
    Q_PROPERTY(QString location READ location NOTIFY pagesChanged)
    Q_PROPERTY(int depth READ depth NOTIFY pagesChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY pagesChanged)
    /// The stack from the bottom, as RoutePage values.
    Q_PROPERTY(QVariantList pageList READ pageList NOTIFY pagesChanged)

public:
    /// Navigates to the initial location at once, redirects included.
    explicit AppRouter(std::optional<UserProfile> profile,
        const QString &initialLocation = defaultInitialLocation(), QObject *parent = nullptr);

    [[nodiscard]] static QString defaultInitialLocation();

    [[nodiscard]] const QList<RoutePage> &pages() const { return _pages; }
    /// The top page; an empty page (no route) only while the stack is empty.
    [[nodiscard]] RoutePage current() const;
    [[nodiscard]] QString location() const;
    [[nodiscard]] QVariantList pageList() const;
    [[nodiscard]] int depth() const { return static_cast<int>(_pages.size()); }
    [[nodiscard]] const std::optional<UserProfile> &profile() const { return _profile; }
    /// The signed-in profile's newer fields (a saved name, a dark-mode choice); the page stack
    /// stays. Who is signed in and their role change only with a new router.
    void setProfile(std::optional<UserProfile> profile) { _profile = std::move(profile); }

    [[nodiscard]] bool canPop() const override;
    Q_INVOKABLE void pop() override;
    Q_INVOKABLE void go(const QString &location) override;
    /// Replaces the page stack with the location's page.
    Q_INVOKABLE void go(const QString &location, const QVariant &extra);
    /// Puts the location's page on top of the stack.
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = QVariant());
    /// Swaps the top page for the location's page, in place, whether or not a page lies below;
    /// on an empty stack the page becomes the only one.
    Q_INVOKABLE void replace(const QString &location, const QVariant &extra = QVariant());

Q_SIGNALS:
    void pagesChanged();

private:
    /// The page a navigation ends on after the redirects; none for a path no route matches.
    [[nodiscard]] std::optional<RoutePage> resolve(const QString &location, const QVariant &extra) const;

    std::optional<UserProfile> _profile;
    QList<RoutePage> _pages;
};

} // namespace tovira

Q_DECLARE_METATYPE(tovira::RoutePage)
