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
    // The snack bar host is placed beside the page because the forgotten-password hint appears
    // there and not in the page itself.
    LoginScreenTest()
        : AuthScreenTest({ u"LoginScreen { anchors.fill: parent }\nSnackBarHost {}"_s, 1280, 1200 })
    {
    }
    // Returns right after the click; a caller that needs the outcome must call waitIdle first.
    void signInWith(const QString &email, const QString &password)
    {
        type("loginEmailInput", email);
        type("loginPasswordInput", password);
        fixture->click(fixture->find<QQuickItem>("loginButton"));
    }
    /// The sign-in requests that reached the backend since the page opened.
    [[nodiscard]] QList<QJsonObject> signIns() const { return session.sentBodies(u"password"_s); }
};

/// The sign-in page while the backend holds the profile read: the holder stays busy until the
/// deadline gives up.
class BusyLoginScreenTest : public LoginScreenTest
{
protected:
    // Set in the constructor because SetUp reads the flag, after construction, to shorten the
    // backend deadline.
    BusyLoginScreenTest() { holdsRequests = true; }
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
    // Three blanks count as no e-mail, "nurse@clinic" fails for want of a dot in its domain, and
    // "12345" is one character short. An empty expected text means the message is hidden, since
    // shown gives an empty string then.
    const Case cases[] = {
        { u""_s, u""_s, u"Email is required"_s, u"Password is required"_s },
        { u"   "_s, u"secret1"_s, u"Email is required"_s, u""_s },
        { u"nurse@clinic"_s, u"12345"_s, u"Enter a valid email address"_s,
            u"Password must be at least 6 characters"_s },
    };
    // All cases run on one page, so the second also proves that the password message left by the
    // first goes away.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        signInWith(c.email, c.password);
        EXPECT_EQ(shown("loginEmailError"), c.emailError);
        EXPECT_EQ(shown("loginPasswordError"), c.passwordError);
    }
    EXPECT_FALSE(auth->busy());
    EXPECT_TRUE(session.requests.bodies().isEmpty()) << "nothing reached the backend";
}

TEST_F(LoginScreenTest, HandsOnTheTextsWithRememberMe)
{
    const test::Account account = session.backend->createClinic();
    EXPECT_TRUE(fixture->find<QQuickItem>("loginRememberMe")->property("checked").toBool());
    // The blanks around the address must be gone from the request, which is compared with the
    // plain address below.
    signInWith(u"  "_s + account.email + u" "_s, account.password);
    waitIdle();
    ASSERT_TRUE(auth->signedIn()) << auth->error().toStdString();
    ASSERT_EQ(signIns().size(), 1);
    EXPECT_EQ(
        signIns()[0], (QJsonObject { { u"email"_s, account.email }, { u"password"_s, account.password } }));
    EXPECT_TRUE(session.sessionKept()) << "remember me keeps the session";
    EXPECT_EQ(shown("loginEmailError"), QString());

    // Unticked, and submitted with Enter in the password field.
    fixture->click(fixture->find<QQuickItem>("loginRememberMe"));
    // The page stays open after the first sign-in with its texts in place, so only the tick
    // changes before the second. The key press goes to whichever item has the focus, so the field
    // must take it first.
    auto *password = fixture->find<QQuickItem>("loginPasswordInput");
    password->forceActiveFocus();
    QTest::keyClick(fixture->window(), Qt::Key_Return);
    waitIdle();
    ASSERT_EQ(signIns().size(), 2);
    EXPECT_TRUE(auth->signedIn()) << auth->error().toStdString();
    EXPECT_FALSE(session.sessionKept()) << "without remember me the session is not kept";
}

TEST_F(BusyLoginScreenTest, WhileBusyOnlyTheEyeAndForgotPasswordReact)
{
    const test::Account account = session.backend->createClinic();
    // With the profile read held, the password request succeeds but the sign-in as a whole cannot
    // end before the deadline.
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"kind"_s, u"hang"_s } });
    signInWith(account.email, account.password);
    ASSERT_TRUE(auth->busy());
    // The holder turns busy at once, while the request arrives later; the count is awaited so that
    // the checks run in the middle of the operation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return signIns().size() == 1; }, 20000));
    for (const char *name : { "loginEmailInput", "loginPasswordInput", "loginRememberMe", "loginButton",
             "createAccountButton" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(enabled(name));
    }
    EXPECT_TRUE(fixture->find<QQuickItem>("authPrimaryButtonSpinner")->isVisible());
    // The spy exists before the clicks, so a navigation started by a locked button would be
    // caught.
    QSignalSpy navigation(AppServices::instance(), &AppServices::navigationRequested);
    fixture->click(fixture->find<QQuickItem>("loginButton"));
    fixture->click(fixture->find<QQuickItem>("createAccountButton"));
    EXPECT_TRUE(navigation.isEmpty());

    auto *password = fixture->find<QQuickItem>("loginPasswordInput");
    EXPECT_EQ(password->property("echoMode").toInt(), 2); // TextInput.Password
    fixture->click(fixture->find<QQuickItem>("loginPasswordToggle"));
    EXPECT_EQ(password->property("echoMode").toInt(), 0); // TextInput.Normal

    fixture->click(fixture->find<QQuickItem>("loginForgotPassword"));
    EXPECT_EQ(AppServices::instance()->snackBar()->message(),
        u"To reset your password, contact your clinic admin or Vornel Soft."_s);
    EXPECT_TRUE(fixture->find<QQuickItem>("snackBar")->isVisible());
    EXPECT_TRUE(auth->busy()) << "still waiting for the backend";

    // Once the holder has ended every operation, each sign-in begun has sent its request.
    waitIdle();
    EXPECT_EQ(signIns().size(), 1) << "the busy button starts no second sign-in";
    EXPECT_TRUE(navigation.isEmpty());
}

TEST_F(LoginScreenTest, ShowsTheHolderErrorAndLeadsToSignUp)
{
    EXPECT_FALSE(fixture->find<QQuickItem>("loginErrorBox")->isVisible());
    // No account was made for this address, so the backend turns the sign-in down.
    signInWith(test::StandinClient::uniqueEmail(), u"secret1"_s);
    waitIdle();
    EXPECT_TRUE(fixture->find<QQuickItem>("loginErrorBox")->isVisible());
    EXPECT_EQ(fixture->find<QObject>("authErrorMessage")->property("text").toString(),
        u"Incorrect email or password."_s);

    QSignalSpy navigation(AppServices::instance(), &AppServices::navigationRequested);
    fixture->click(fixture->find<QQuickItem>("createAccountButton"));
    ASSERT_EQ(navigation.size(), 1);
    EXPECT_EQ(navigation[0][0].toString(), u"/signup"_s);
}

TEST_F(LoginScreenTest, EveryVisitStartsEmptyWithRememberMeTicked)
{
    // Drops the page loaded by SetUp and starts afresh with the whole application root, since only
    // a routed page can be left and visited again.
    fixture.emplace();
    AppRouter router { std::nullopt };
    AppServices::instance()->setRouter(&router);
    AppServices::instance()->setAuth(auth.get());
    ASSERT_NE(fixture->loadRoot(), nullptr);
    // Both values differ from a new page's, so a page kept alive between visits would be noticed.
    fixture->findItem("loginEmailInput")->setProperty("text", u"doctor@clinic.pk"_s);
    fixture->findItem("loginRememberMe")->setProperty("checked", false);

    AppServices::instance()->go(u"/signup"_s);
    AppServices::instance()->go(u"/login"_s);
    fixture->settle();
    EXPECT_EQ(fixture->findItem("loginEmailInput")->property("text").toString(), QString());
    EXPECT_TRUE(fixture->findItem("loginRememberMe")->property("checked").toBool());
    // The root must go before the local router it navigates with.
    fixture.reset();
}
