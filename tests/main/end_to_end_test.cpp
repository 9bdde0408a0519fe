/*
 * Takes a new clinic from the login page through sign-up to the dashboard and patient search, then
 * signs out, in one test where each step starts from the page the last one reached. Waits that a
 * later step depends on mostly assert and end the test, while plain checks let it go on.
 */
#include "app_window_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

class EndToEnd : public test::AppWindowFixture
{
};

TEST_F(EndToEnd, SignUpLandsOnTheDashboardThenSignOut)
{
    ASSERT_NE(waitFor("loginScreen"), nullptr);
    EXPECT_EQ(root->router()->location(), u"/login"_s);
    shot(u"01-login"_s);

    click(item("createAccountButton"));
    ASSERT_NE(waitFor("signupScreen"), nullptr);
    EXPECT_EQ(root->router()->location(), u"/signup"_s);
    // Id128 writes the UUID without braces or dashes, so the first eight characters are hex digits
    // and a new run signs up under a fresh address.
    const QString email = u"owner-"_s + QUuid::createUuid().toString(QUuid::Id128).left(8) + u"@clinic.pk"_s;
    enter("signupFullNameInput", u"Sara Khan"_s);
    enter("signupEmailInput", email);
    enter("signupPasswordInput", u"s3cret-pass"_s);
    enter("signupClinicNameInput", u"Shifa Clinic"_s);
    enter("signupWhatsAppInput", u"03001234567"_s);
    shot(u"02-signup-filled"_s);
    click(item("signupButton"));

    ASSERT_TRUE(waitForLocation(u"/dashboard"_s)) << "ended on " << root->router()->location().toStdString();
    ASSERT_NE(waitFor("sidebar"), nullptr) << "the dashboard sits in the frame";
    ASSERT_NE(waitFor("statusSession"), nullptr);
    EXPECT_EQ(item("statusSession")->property("text").toString(), u"Active Session: Sara Khan"_s);
    EXPECT_NE(waitFor("dashboardScreen"), nullptr);
    shot(u"03-dashboard"_s);

    click(item("sidebarEntry:/patients/search"));
    EXPECT_TRUE(waitForLocation(u"/patients/search"_s));
    EXPECT_NE(waitFor("searchScreen"), nullptr);
    shot(u"04-search"_s);

    // Called on the service, with no navigation here: the router has to reach the login page by
    // itself.
    AppServices::instance()->auth()->signOut(true);
    ASSERT_TRUE(waitForLocation(u"/login"_s));
    ASSERT_NE(waitFor("loginScreen"), nullptr);
    EXPECT_EQ(item("sidebar"), nullptr);
    shot(u"05-signed-out"_s);
}

} // namespace
} // namespace tovira
