/*
 * Keeps the stack of open pages and changes it by going, pushing, replacing or popping. The three
 * navigations that take a location share resolve(), which follows redirects until a page stands or
 * gives up. Only a resolved page touches the stack and emits pagesChanged; a failed navigation
 * leaves both the stack and its listeners alone.
 */
#include "routes/app_router.h"

#include "routes/route_redirect.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcRouter, "tovira.shell.router")

namespace tovira {

namespace {
// Redirects that keep sending elsewhere are a fault of the table; stop rather than loop.
constexpr int maxRedirects = 5;
} // namespace

AppRouter::AppRouter(std::optional<UserProfile> profile, const QString &initialLocation, QObject *parent)
    : QObject(parent)
    , _profile(std::move(profile))
{
    go(initialLocation);
    // An initial location that resolves to no page leaves the stack empty. The default then passes
    // the same redirects, so a signed-in profile ends on /dashboard.
    if (_pages.isEmpty())
        go(defaultInitialLocation());
}

QString AppRouter::defaultInitialLocation()
{
    return u"/login"_s;
}

bool RoutePage::loadsPatient() const
{
    // The index is tested first because route() looks it up in the table, and an empty page
    // carries -1.
    return match.routeIndex >= 0 && match.route().input == PageInput::patient && !extra.canConvert<Patient>();
}

QVariantList AppRouter::pageList() const
{
    QVariantList list;
    for (const RoutePage &page : _pages)
        list.append(QVariant::fromValue(page));
    return list;
}

RoutePage AppRouter::current() const
{
    return _pages.isEmpty() ? RoutePage() : _pages.constLast();
}

QString AppRouter::location() const
{
    return _pages.isEmpty() ? QString() : _pages.constLast().location;
}

bool AppRouter::canPop() const
{
    return _pages.size() > 1;
}

void AppRouter::pop()
{
    if (!canPop()) {
        qCWarning(lcRouter) << "pop with no page below the current one";
        return;
    }
    _pages.removeLast();
    Q_EMIT pagesChanged();
}

void AppRouter::go(const QString &location)
{
    go(location, QVariant());
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    auto page = resolve(location, extra);
    if (!page)
        return;
    _pages = { std::move(*page) };
    Q_EMIT pagesChanged();
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    auto page = resolve(location, extra);
    if (!page)
        return;
    _pages.append(std::move(*page));
    Q_EMIT pagesChanged();
}

void AppRouter::replace(const QString &location, const QVariant &extra)
{
    auto page = resolve(location, extra);
    if (!page)
        return;
    if (_pages.isEmpty())
        _pages.append(std::move(*page));
    else
        _pages.last() = std::move(*page);
    Q_EMIT pagesChanged();
}

std::optional<RoutePage> AppRouter::resolve(const QString &location, const QVariant &extra) const
{
    QString target = location;
    // Up to five redirects are followed and the sixth pass may still resolve; a redirect on that
    // pass gives up.
    for (int redirects = 0; redirects <= maxRedirects; ++redirects) {
        // path is a view into target, so it must be taken anew after each redirect.
        const QStringView path = RouteTable::pathOf(target);
        if (auto next = RouteRedirect::global(_profile, path)) {
            // A redirect to the target itself counts as standing. A role refused /dashboard is
            // sent to /dashboard, and would otherwise use up all passes.
            if (*next != target) {
                target = *next;
                continue;
            }
        }
        auto match = RouteTable::match(target);
        if (!match) {
            qCWarning(lcRouter) << "no route matches" << target;
            return std::nullopt;
        }
        if (match->route().input == PageInput::patientAndVisit) {
            // Without a map, "/patients/7/prescription" becomes "/patients/7" and goes through the
            // global redirect again.
            const auto next = RouteRedirect::prescription(match->params.value(u"id"_s).toString(), extra);
            if (next && *next != target) {
                target = *next;
                continue;
            }
        }
        return RoutePage { std::move(*match), target, extra };
    }
    qCWarning(lcRouter) << "redirect loop from" << location;
    return std::nullopt;
}

} // namespace tovira
