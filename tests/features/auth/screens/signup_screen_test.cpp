#include "auth_screen_test.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

namespace {

class SignupScreenTest : public test::AuthScreenTest
{
protected:
    SignupScreenTest()
        : AuthScreenTest({ u"SignupScreen { anchors.fill: parent }"_s, 1280, 1500 })
    {
    }
    void submit() { fixture->click(fixture->find<QQuickItem>("signupButton")); }
    // The name and the clinic carry stray blanks on purpose and the number has a space, so the
    // request shows which values are cleaned.
    void fillCreateForm(const QString &email)
    {
        type("signupFullNameInput", u" Ayesha Khan"_s);
        type("signupEmailInput", email);
        type("signupPasswordInput", u"secret1"_s);
        type("signupClinicNameInput", u"  Shifa Clinic  "_s);
        type("signupWhatsAppInput", u"0300 1234567"_s);
    }
    /// The sign-up requests that reached the backend since the page opened: their e-mail,
    /// password and the account's data.
    [[nodiscard]] QList<QJsonObject> signUps() const
    {
        QList<QJsonObject> found;
        // Only three keys are copied, so anything else the client puts in the request body does
        // not disturb the exact comparisons.
        for (const QJsonObject &body : session.sentBodies(u"data"_s))
            found.append({ { u"email"_s, body[u"email"_s] }, { u"password"_s, body[u"password"_s] },
                { u"data"_s, body[u"data"_s] } });
        return found;
    }
    /// The invite codes checked with the backend since the page opened.
    [[nodiscard]] QStringList checkedCodes() const
    {
        // Keeps the order and the repeats, so a code checked twice would appear twice.
        QStringList codes;
        for (const QJsonObject &body : session.sentBodies(u"p_code"_s))
            codes.append(body[u"p_code"_s].toString());
        return codes;
    }
};

/// The sign-up page while the backend holds the new profile's read until the deadline.
class BusySignupScreenTest : public SignupScreenTest
{
protected:
    // SetUp reads the flag after construction and then shortens the deadline to 8 seconds.
    BusySignupScreenTest() { holdsRequests = true; }
};

} // namespace

TEST_F(SignupScreenTest, EmptyCreateFormShowsEveryMessage)
{
    submit();
    EXPECT_EQ(shown("signupFullNameError"), u"Full name is required"_s);
    EXPECT_EQ(shown("signupEmailError"), u"Email is required"_s);
    EXPECT_EQ(shown("signupPasswordError"), u"Password is required"_s);
    EXPECT_EQ(shown("signupClinicNameError"), u"Clinic name is required"_s);
    // An empty number gets the same message as a malformed one; there is no separate "required"
    // text.
    EXPECT_EQ(shown("signupWhatsAppError"), u"Enter a valid number, e.g. 0300 1234567 or +971 50 123 4567"_s);
    EXPECT_FALSE(visible("signupInviteCode"));
    EXPECT_FALSE(auth->busy());
    EXPECT_TRUE(session.requests.bodies().isEmpty()) << "nothing reached the backend";
}

TEST_F(SignupScreenTest, CreatingSendsTheTrimmedClinicAndTheNormalisedNumber)
{
    const QString email = test::StandinClient::uniqueEmail();
    fillCreateForm(email);
    submit();
    waitIdle();
    ASSERT_TRUE(auth->signedIn()) << auth->error().toStdString();
    EXPECT_TRUE(checkedCodes().isEmpty()) << "creating a clinic checks no code";
    ASSERT_EQ(signUps().size(), 1);
    // The full name keeps its leading blank, the clinic name is trimmed, and "0300 1234567"
    // becomes "923001234567". An extra key inside the data would fail the comparison.
    EXPECT_EQ(signUps()[0],
        (QJsonObject { { u"email"_s, email }, { u"password"_s, u"secret1"_s },
            { u"data"_s,
                QJsonObject { { u"full_name"_s, u" Ayesha Khan"_s }, { u"signup_mode"_s, u"create_clinic"_s },
                    { u"clinic_name"_s, u"Shifa Clinic"_s }, { u"phone"_s, u"923001234567"_s } } } }));
    // Whoever creates the clinic becomes its admin, as read back in the profile.
    EXPECT_EQ(auth->state().profile->fields().role, UserRole::admin);
    EXPECT_EQ(auth->state().profile->fields().phone, u"923001234567"_s);
}

TEST_F(SignupScreenTest, JoiningSwapsTheFieldsAndTheirChecks)
{
    submit(); // create-mode messages first
    fixture->click(fixture->find<QQuickItem>("signupModeJoin"));
    EXPECT_FALSE(visible("signupClinicName"));
    EXPECT_FALSE(visible("signupWhatsApp"));
    EXPECT_TRUE(visible("signupInviteCode"));
    // The failed submit in create mode must not leave a message on the field that has just
    // appeared.
    EXPECT_EQ(shown("signupInviteCodeError"), QString());

    const QString email = test::StandinClient::uniqueEmail();
    type("signupFullNameInput", u"Bilal"_s);
    type("signupEmailInput", email);
    type("signupPasswordInput", u"secret1"_s);
    submit();
    EXPECT_EQ(shown("signupInviteCodeError"), u"Invite code is required"_s);
    // The missing code is caught on the page, before any request.
    EXPECT_TRUE(session.requests.bodies().isEmpty());

    // Enter in the invite-code field submits; the code is trimmed, its letters kept.
    type("signupInviteCodeInput", u"  ab12Cd "_s);
    // Gives the field the focus, as the key press goes to the focused item.
    fixture->find<QQuickItem>("signupInviteCodeInput")->forceActiveFocus();
    QTest::keyClick(fixture->window(), Qt::Key_Return);
    waitIdle();
    EXPECT_EQ(checkedCodes(), QStringList { u"ab12Cd"_s });
    // The code is checked before the sign-up is sent, so a wrong one stops the sequence there.
    EXPECT_TRUE(signUps().isEmpty()) << "a wrong code makes no account";
    EXPECT_EQ(shown("authErrorMessage"), u"That invite code is invalid. Check it with your clinic admin."_s);

    // With the clinic's code the member's account is made with nothing of the create form.
    const test::Account admin = session.backend->createClinic();
    const QString code = session.backend->inviteCode(admin);
    // Only the code is typed again; the name, address and password must have survived the failed
    // attempt.
    type("signupInviteCodeInput", u" "_s + code + u" "_s);
    submit();
    waitIdle();
    ASSERT_TRUE(auth->signedIn()) << auth->error().toStdString();
    // The record still holds the wrong code from the first attempt, followed by the right one.
    EXPECT_EQ(checkedCodes(), (QStringList { u"ab12Cd"_s, code }));
    ASSERT_EQ(signUps().size(), 1);
    // Equality covers the whole data object, so a clinic name or phone left over from create mode
    // would fail here.
    EXPECT_EQ(signUps()[0],
        (QJsonObject { { u"email"_s, email }, { u"password"_s, u"secret1"_s },
            { u"data"_s,
                QJsonObject { { u"full_name"_s, u"Bilal"_s }, { u"signup_mode"_s, u"join_clinic"_s },
                    { u"invite_code"_s, code } } } }));
    EXPECT_EQ(auth->state().profile->fields().clinicId, admin.clinicId);
}

TEST_F(BusySignupScreenTest, BusyLocksTheChoiceAndTheFields)
{
    // Holds the read of the new profile, which keeps the holder busy after the account request has
    // gone out.
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"kind"_s, u"hang"_s } });
    fillCreateForm(test::StandinClient::uniqueEmail());
    submit();
    ASSERT_TRUE(auth->busy());
    for (const char *name : { "signupModeCreate", "signupModeJoin", "signupFullNameInput", "signupEmailInput",
             "signupPasswordInput", "signupClinicNameInput", "signupWhatsAppInput", "signupButton",
             "backToLoginButton" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fixture->find<QQuickItem>(name)->isEnabled());
    }
    // A click on the locked choice must change nothing, so the create form's clinic field stays in
    // view.
    fixture->click(fixture->find<QQuickItem>("signupModeJoin"));
    EXPECT_TRUE(visible("signupClinicName"));
    EXPECT_TRUE(fixture->find<QQuickItem>("signupPasswordToggle")->isEnabled());
    EXPECT_FALSE(visible("signupErrorBox"));

    // The wait allows 30 seconds, well past the shortened deadline that ends the held read.
    waitIdle();
    EXPECT_FALSE(auth->signedIn());
    EXPECT_TRUE(visible("signupErrorBox"));
    EXPECT_FALSE(auth->error().isEmpty());
    // The page repeats the holder's own error text, whatever the timeout made it say.
    EXPECT_EQ(shown("authErrorMessage"), auth->error());
}
