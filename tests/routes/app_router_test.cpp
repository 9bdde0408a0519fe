/*
 * Checks navigation at three levels: RouteTable::match turns a location into a route with its
 * parameters, RouteRedirect::global decides by profile and path whether a visit stands or goes
 * elsewhere, and AppRouter applies both to a stack of pages. The router tests drive that stack
 * with go, push, replace, pop and BackNavigation::backOr, then read back location, depth and
 * current page. A profile with a role plays the signed-in user and an empty optional plays nobody.
 * Each test builds its own routers, so no stack carries over.
 */
#include "core/navigation/back_navigation.h"
#include "models/patient.h"
#include "routes/app_router.h"
#include "routes/route_redirect.h"
#include "routes/route_table.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Sets just the id and the role; the other fields keep their defaults.
UserProfile profileWithRole(UserRole role)
{
    UserProfile::Fields fields;
    fields.id = u"u1"_s;
    fields.role = role;
    return UserProfile(fields);
}

TEST(RouteTable, MatchesWholeSegmentsInTableOrder)
{
    struct Case
    {
        QString location;
        QString page; // empty: no route
        QString id;
    };
    // "register" and "search" sit where "p-7" does, so those two rows hold only while the literal
    // routes win over the one that takes an id. A trailing slash, a missing leading slash and an
    // empty segment, as in "/patients//edit", each mean no route. The query "?tab=2" takes no part
    // in the match.
    const Case cases[] = {
        { u"/patients/register"_s, u"RegistrationScreen"_s, {} },
        { u"/patients/search"_s, u"SearchScreen"_s, {} },
        { u"/patients/p-7"_s, u"PatientProfileScreen"_s, u"p-7"_s },
        { u"/patients/p-7/edit"_s, u"PatientEditScreen"_s, u"p-7"_s },
        { u"/patients/p-7/history"_s, u"PatientHistoryScreen"_s, u"p-7"_s },
        { u"/patients/p-7/new-visit"_s, u"NewVisitScreen"_s, u"p-7"_s },
        { u"/patients/p-7/prescription"_s, u"PrescriptionBuilderScreen"_s, u"p-7"_s },
        { u"/dashboard?tab=2"_s, u"DashboardScreen"_s, {} },
        { u"/billing/"_s, {}, {} },
        { u"/billing/x"_s, {}, {} },
        { u"billing"_s, {}, {} },
        { u"/patients/"_s, {}, {} },
        { u"/patients//edit"_s, {}, {} },
        { u"/patients/p-7/unknown"_s, {}, {} },
        { u"/"_s, {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        const auto match = RouteTable::match(c.location);
        if (c.page.isEmpty()) {
            EXPECT_FALSE(match.has_value());
            continue;
        }
        // Must be a fatal check, since the lines below dereference the match.
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->route().page, c.page);
        EXPECT_EQ(match->params.value(u"id"_s).toString(), c.id);
        EXPECT_EQ(match->path, RouteTable::pathOf(c.location).toString());
    }
    // The count is pinned, so adding or removing a route means changing this number as well.
    EXPECT_EQ(RouteTable::routes().size(), 20);
    EXPECT_FALSE(RouteTable::match(u"/login"_s)->route().framed);
    EXPECT_TRUE(RouteTable::match(u"/patients/p-7"_s)->route().framed);
}

TEST(RouteRedirect, GlobalRulesInOrder)
{
    const std::optional<UserProfile> none;
    const auto admin = std::optional(profileWithRole(UserRole::admin));
    const auto doctor = std::optional(profileWithRole(UserRole::doctor));
    const auto receptionist = std::optional(profileWithRole(UserRole::receptionist));
    struct Case
    {
        // Points at one of the optionals above, which therefore have to outlive the table.
        const std::optional<UserProfile> *profile;
        QString path;
        std::optional<QString> expected;
    };
    // An empty optional is the answer for "no redirect": the requested path stands.
    const std::optional<QString> stands;
    const auto login = std::optional(u"/login"_s);
    const auto dashboard = std::optional(u"/dashboard"_s);
    // With nobody signed in, whatever is not a sign-in page goes to /login, even "/nowhere", which
    // has no route. With a profile, the sign-in pages and the pages refused to the role go to
    // /dashboard. Billing and dispensing stand for the receptionist but not for the doctor, while
    // medicines and prescriptions are the other way round.
    const Case cases[] = {
        { &none, u"/login"_s, stands },
        { &none, u"/signup"_s, stands },
        { &none, u"/patients/search"_s, login },
        { &none, u"/dashboard"_s, login },
        { &none, u"/nowhere"_s, login },
        { &admin, u"/login"_s, dashboard },
        { &receptionist, u"/signup"_s, dashboard },
        { &receptionist, u"/reports"_s, dashboard },
        { &receptionist, u"/doctors"_s, dashboard },
        { &receptionist, u"/expenses"_s, dashboard },
        { &receptionist, u"/medicines"_s, dashboard },
        { &receptionist, u"/patients/p1/new-visit"_s, dashboard },
        { &receptionist, u"/patients/p1/prescription"_s, dashboard },
        { &receptionist, u"/billing"_s, stands },
        { &receptionist, u"/pharmacy/dispense"_s, stands },
        { &receptionist, u"/patients/p1/edit"_s, stands },
        { &doctor, u"/billing"_s, dashboard },
        { &doctor, u"/pharmacy/dispense"_s, dashboard },
        { &doctor, u"/medicines"_s, stands },
        { &doctor, u"/patients/p1/prescription"_s, stands },
        { &doctor, u"/dashboard"_s, stands },
    };
    for (const auto &c : cases) {
        // The trace shows the role as its enum number, or "nobody" for an empty profile.
        const QString who
            = c.profile->has_value() ? QString::number(int((*c.profile)->fields().role)) : u"nobody"_s;
        SCOPED_TRACE(QString(c.path + u" as "_s + who).toStdString());
        EXPECT_EQ(RouteRedirect::global(*c.profile, c.path), c.expected);
    }
    // Walks the table itself, so a route added later is checked for the admin without a new row.
    // The two sign-in pages are left out because they send a signed-in user to /dashboard.
    for (const auto &route : RouteTable::routes()) {
        if (route.path == u"/login" || route.path == u"/signup")
            continue;
        SCOPED_TRACE(route.path.toStdString());
        EXPECT_EQ(RouteRedirect::global(admin, route.path), stands);
    }
}

TEST(AppRouter, StartsWhereTheSessionAllows)
{
    const AppRouter signedOut(std::nullopt);
    EXPECT_EQ(signedOut.location(), u"/login"_s);
    // The redirected start page is the only page; the refused one is not left beneath it.
    EXPECT_EQ(signedOut.depth(), 1);

    const AppRouter signedIn(profileWithRole(UserRole::receptionist));
    EXPECT_EQ(signedIn.location(), u"/dashboard"_s);
    EXPECT_EQ(signedIn.current().page(), u"DashboardScreen"_s);
    EXPECT_TRUE(signedIn.current().framed());

    // A starting route the platform reports, when it matches nothing, falls back to the default.
    const AppRouter unknownStart(profileWithRole(UserRole::admin), u"/nowhere"_s);
    EXPECT_EQ(unknownStart.location(), u"/dashboard"_s);
}

TEST(AppRouter, SignedOutUserStaysOnTheSignInPages)
{
    AppRouter router(std::nullopt);
    // The redirect applies to the target of the call, so this ends on /login and not on the search
    // page.
    router.go(u"/patients/search"_s);
    EXPECT_EQ(router.location(), u"/login"_s);
    router.push(u"/signup"_s);
    EXPECT_EQ(router.location(), u"/signup"_s);
    EXPECT_EQ(router.current().page(), u"SignupScreen"_s);
    EXPECT_FALSE(router.current().framed());
}

TEST(AppRouter, PrescriptionNeedsAMapExtra)
{
    AppRouter router(profileWithRole(UserRole::doctor));

    // The role is allowed here, but without an extra the builder has nothing to work on, so the
    // router lands on the profile of the id in the path: p1.
    router.go(u"/patients/p1/prescription"_s);
    EXPECT_EQ(router.location(), u"/patients/p1"_s);
    EXPECT_EQ(router.current().page(), u"PatientProfileScreen"_s);

    // A patient record alone is not enough either; the profile still gets it.
    Patient patient;
    router.go(u"/patients/p2/prescription"_s, QVariant::fromValue(patient));
    EXPECT_EQ(router.location(), u"/patients/p2"_s);
    EXPECT_TRUE(router.current().extra.canConvert<Patient>());

    // A map holding both the patient and the visit lets the prescription page open.
    const QVariantMap both { { u"patient"_s, QVariant::fromValue(patient) }, { u"visit"_s, u"v1"_s } };
    router.push(u"/patients/p3/prescription"_s, both);
    EXPECT_EQ(router.location(), u"/patients/p3/prescription"_s);
    EXPECT_EQ(router.current().page(), u"PrescriptionBuilderScreen"_s);
    EXPECT_EQ(router.current().params().value(u"id"_s), u"p3"_s);
    EXPECT_EQ(router.current().extra.toMap().value(u"visit"_s), u"v1"_s);
    // The last go left /patients/p2 as the only page, and the push put the prescription on top: 1
    // + 1 = 2.
    EXPECT_EQ(router.depth(), 2);

    // The role rule comes first: a receptionist never reaches the profile fallback.
    AppRouter receptionist(profileWithRole(UserRole::receptionist));
    receptionist.go(u"/patients/p1/prescription"_s);
    EXPECT_EQ(receptionist.location(), u"/dashboard"_s);
}

TEST(AppRouter, UnmatchedPathLeavesTheStackAsItIs)
{
    AppRouter router(profileWithRole(UserRole::doctor));
    // The stack is now /dashboard with /settings above it, which is the state the loop must leave
    // alone.
    router.push(u"/settings"_s);
    // Created after the push, so it counts only signals from the loop below.
    QSignalSpy changed(&router, &AppRouter::pagesChanged);
    // Three locations through three methods make nine refused calls. The first two would match
    // without their trailing slash, though dispensing is refused to a doctor by role.
    for (const auto &location : { u"/billing/"_s, u"/pharmacy/dispense/"_s, u"/nowhere"_s }) {
        router.go(location);
        router.push(location);
        router.replace(location);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(router.location(), u"/settings"_s);
    EXPECT_EQ(router.depth(), 2);
}

TEST(AppRouter, StackAndBackNavigation)
{
    AppRouter router(profileWithRole(UserRole::admin));
    EXPECT_FALSE(router.canPop());
    router.push(u"/patients/search"_s);
    router.push(u"/patients/p1"_s);
    EXPECT_EQ(router.depth(), 3);
    EXPECT_TRUE(router.canPop());

    // There is a page to pop, so the fallback is not used: the stack goes from three pages to two
    // and shows the search page.
    BackNavigation::backOr(router, u"/dashboard"_s);
    EXPECT_EQ(router.location(), u"/patients/search"_s);

    // Unlike push, go drops the whole stack and leaves just its target.
    router.go(u"/patients/p1/history"_s);
    EXPECT_EQ(router.depth(), 1);
    EXPECT_FALSE(router.canPop());
    // Nothing lies below now, so the fallback is taken, and it takes the place of the history page
    // instead of stacking over it.
    BackNavigation::backOr(router, u"/dashboard"_s);
    EXPECT_EQ(router.location(), u"/dashboard"_s);
    EXPECT_EQ(router.depth(), 1);

    router.pop(); // nothing below: stays
    EXPECT_EQ(router.location(), u"/dashboard"_s);
    // routeIndex is the position in the route table, so this 2 changes if a route is inserted
    // ahead of the dashboard.
    EXPECT_EQ(router.pages().constFirst().match.routeIndex, 2);
}

TEST(AppRouter, ReplaceSwapsTheTopPageInPlaceWithOrWithoutAPageBelow)
{
    AppRouter router(profileWithRole(UserRole::admin));
    // Starting with go gives a stack of one page, the case where a replace has nothing below it.
    router.go(u"/patients/p1/new-visit"_s);
    ASSERT_EQ(router.depth(), 1);
    QSignalSpy changed(&router, &AppRouter::pagesChanged);
    // The prescription page needs this map; without it the replace would be redirected to the
    // patient's profile.
    const QVariantMap both { { u"patient"_s, QVariant::fromValue(Patient()) }, { u"visit"_s, u"v1"_s } };

    // The only page: swapped, not stacked over.
    router.replace(u"/patients/p1/prescription"_s, both);
    // One replace gives one signal, not one for a removal and another for an addition.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(router.depth(), 1);
    EXPECT_EQ(router.current().page(), u"PrescriptionBuilderScreen"_s);
    EXPECT_EQ(router.current().extra.toMap().value(u"visit"_s), u"v1"_s);

    // With pages below: only the top one changes.
    router.go(u"/patients/search"_s);
    // go resets the stack to the search page and this push makes it two, so the replace that
    // follows must keep the depth at 2.
    router.push(u"/patients/p1/edit"_s);
    router.replace(u"/patients/p1"_s, QVariant::fromValue(Patient()));
    ASSERT_EQ(router.depth(), 2);
    EXPECT_EQ(router.pages().constFirst().location, u"/patients/search"_s);
    EXPECT_EQ(router.location(), u"/patients/p1"_s);
    EXPECT_TRUE(router.current().extra.canConvert<Patient>());

    // The redirects apply as for any navigation.
    AppRouter receptionist(profileWithRole(UserRole::receptionist));
    receptionist.push(u"/billing"_s);
    // The stack is /dashboard with /billing above it. A receptionist is refused new visits, so the
    // redirect target /dashboard takes the place of /billing and the depth stays 2.
    receptionist.replace(u"/patients/p1/new-visit"_s);
    EXPECT_EQ(receptionist.depth(), 2);
    EXPECT_EQ(receptionist.location(), u"/dashboard"_s);
}

} // namespace
} // namespace tovira
