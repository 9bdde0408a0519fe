#include "auth_screen_test.h"
#include "core/theme/snack_bar_queue.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

namespace {

class LoginScreenTest : public test::AuthScreenTest
{
protected:
    void SetUp() override
    {
        loadScreen(u"LoginScreen { anchors.fill: parent }\nSnackBarHost {}"_s, 1280, 1200);
    }
};

} // namespace

TEST_F(LoginScreenTest, SubmitChecksTheFieldsFirst)
{
    struct Case
    {
        QString email;
        QString password;
        QString emailError;
        QString passwordError;
    };
    const Case cases[] = {
        { u""_s, u""_s, u"Email is required"_s, u"Password is required"_s },
        { u"   "_s, u"secret1"_s, u"Email is required"_s, u""_s },
        { u"nurse@clinic"_s, u"12345"_s, u"Enter a valid email address"_s,
            u"Password must be at least 6 characters"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        type("loginEmailInput", c.email);
        type("loginPasswordInput", c.password);
        fixture.click(fixture.find<QQuickItem>("loginButton"));
        EXPECT_EQ(shown("loginEmailError"), c.emailError);
        EXPECT_EQ(shown("loginPasswordError"), c.passwordError);
    }
    EXPECT_TRUE(auth.signIns.isEmpty());
}

TEST_F(LoginScreenTest, HandsOnTheTextsAsTypedWithRememberMe)
{
    EXPECT_TRUE(fixture.find<QQuickItem>("loginRememberMe")->property("checked").toBool());
    type("loginEmailInput", u"  doctor@clinic.pk "_s);
    type("loginPasswordInput", u"secret1"_s);
    fixture.click(fixture.find<QQuickItem>("loginButton"));
    ASSERT_EQ(auth.signIns.size(), 1);
    EXPECT_EQ(auth.signIns[0].email, u"  doctor@clinic.pk "_s);
    EXPECT_EQ(auth.signIns[0].password, u"secret1"_s);
    EXPECT_TRUE(auth.signIns[0].rememberMe);
    EXPECT_EQ(shown("loginEmailError"), QString());

    // Unticked, and submitted with Enter in the password field.
    fixture.click(fixture.find<QQuickItem>("loginRememberMe"));
    auto *password = fixture.find<QQuickItem>("loginPasswordInput");
    password->forceActiveFocus();
    QTest::keyClick(fixture.window(), Qt::Key_Return);
    ASSERT_EQ(auth.signIns.size(), 2);
    EXPECT_FALSE(auth.signIns[1].rememberMe);
}

TEST_F(LoginScreenTest, WhileBusyOnlyTheEyeAndForgotPasswordReact)
{
    auth.setBusy(true);
    type("loginEmailInput", u"doctor@clinic.pk"_s);
    type("loginPasswordInput", u"secret1"_s);
    for (const char *name : { "loginEmailInput", "loginPasswordInput", "loginRememberMe", "loginButton",
             "createAccountButton" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(enabled(name));
    }
    EXPECT_TRUE(fixture.find<QQuickItem>("authPrimaryButtonSpinner")->isVisible());
    QSignalSpy navigation(AppServices::instance(), &AppServices::navigationRequested);
    fixture.click(fixture.find<QQuickItem>("loginButton"));
    fixture.click(fixture.find<QQuickItem>("createAccountButton"));
    EXPECT_TRUE(auth.signIns.isEmpty());
    EXPECT_TRUE(navigation.isEmpty());

    auto *password = fixture.find<QQuickItem>("loginPasswordInput");
    EXPECT_EQ(password->property("echoMode").toInt(), 2); // TextInput.Password
    fixture.click(fixture.find<QQuickItem>("loginPasswordToggle"));
    EXPECT_EQ(password->property("echoMode").toInt(), 0); // TextInput.Normal

    fixture.click(fixture.find<QQuickItem>("loginForgotPassword"));
    EXPECT_EQ(AppServices::instance()->snackBar()->message(),
        u"To reset your password, contact your clinic admin or Vornel Soft."_s);
    EXPECT_TRUE(fixture.find<QQuickItem>("snackBar")->isVisible());
}

TEST_F(LoginScreenTest, ShowsTheHolderErrorAndLeadsToSignUp)
{
    EXPECT_FALSE(fixture.find<QQuickItem>("loginErrorBox")->isVisible());
    auth.setError(u"Incorrect email or password."_s);
    EXPECT_TRUE(fixture.find<QQuickItem>("loginErrorBox")->isVisible());
    EXPECT_EQ(fixture.find<QObject>("authErrorMessage")->property("text").toString(),
        u"Incorrect email or password."_s);

    QSignalSpy navigation(AppServices::instance(), &AppServices::navigationRequested);
    fixture.click(fixture.find<QQuickItem>("createAccountButton"));
    ASSERT_EQ(navigation.size(), 1);
    EXPECT_EQ(navigation[0][0].toString(), u"/signup"_s);
}

TEST(LoginScreenVisit, EveryVisitStartsEmptyWithRememberMeTicked)
{
    test::FakeAuth auth;
    test::QuickFixture fixture;
    AppRouter router { std::nullopt };
    AppServices::instance()->setRouter(&router);
    AppServices::instance()->setAuth(&auth);
    ASSERT_NE(fixture.loadRoot(), nullptr);
    fixture.findItem("loginEmailInput")->setProperty("text", u"doctor@clinic.pk"_s);
    fixture.findItem("loginRememberMe")->setProperty("checked", false);

    AppServices::instance()->go(u"/signup"_s);
    AppServices::instance()->go(u"/login"_s);
    fixture.settle();
    EXPECT_EQ(fixture.findItem("loginEmailInput")->property("text").toString(), QString());
    EXPECT_TRUE(fixture.findItem("loginRememberMe")->property("checked").toBool());
}
