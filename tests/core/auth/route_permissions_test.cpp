/*
 * Checks which roles may open which page, as a table of paths with the expected answer for admin,
 * doctor and receptionist. Every path is asked once per role.
 */
#include "core/auth/route_permissions.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using tovira::RoutePermissions;
using tovira::UserRole;

namespace {

TEST(RoutePermissions, CanAccessFollowsTheRoleTable)
{
    // Longer paths have rules of their own: a doctor may open /pharmacy but not
    // /pharmacy/dispense, and a receptionist may open /patients/42 but not /patients/42/new-visit.
    // A path without a rule is open to all three roles, the empty one included, so a new
    // restricted page needs an entry in the permissions and a row here.
    const struct
    {
        QString path;
        bool admin;
        bool doctor;
        bool receptionist;
    } cases[] = {
        { u"/dashboard"_s, true, true, true },
        { u"/medicines"_s, true, true, false },
        { u"/billing"_s, true, false, true },
        { u"/reports"_s, true, false, false },
        { u"/doctors"_s, true, false, false },
        { u"/expenses"_s, true, false, false },
        { u"/pharmacy/dispense"_s, true, false, true },
        { u"/pharmacy"_s, true, true, true },
        { u"/patients/42/new-visit"_s, true, true, false },
        { u"/patients/42/prescription"_s, true, true, false },
        { u"/patients/42"_s, true, true, true },
        { u"/patients/42/edit"_s, true, true, true },
        // Exact paths only: a trailing "/" or another case is a page the table does not name.
        { u"/billing/"_s, true, true, true },
        { u"/Reports"_s, true, true, true },
        { u"/patients/42/new-visit/"_s, true, true, true },
        { u""_s, true, true, true },
    };
    for (const auto &c : cases) {
        // Names the path in a failure, since the three expectations read the same for every row.
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(RoutePermissions::canAccess(c.path, UserRole::admin), c.admin);
        EXPECT_EQ(RoutePermissions::canAccess(c.path, UserRole::doctor), c.doctor);
        EXPECT_EQ(RoutePermissions::canAccess(c.path, UserRole::receptionist), c.receptionist);
    }
}

} // namespace
