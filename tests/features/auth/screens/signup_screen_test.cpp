#include "auth_screen_test.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

namespace {

class SignupScreenTest : public test::AuthScreenTest
{
protected:
    void SetUp() override { loadScreen(u"SignupScreen { anchors.fill: parent }"_s, 1280, 1500); }
    void submit() { fixture.click(fixture.find<QQuickItem>("signupButton")); }
};

} // namespace

TEST_F(SignupScreenTest, EmptyCreateFormShowsEveryMessage)
{
    submit();
    EXPECT_EQ(shown("signupFullNameError"), u"Full name is required"_s);
    EXPECT_EQ(shown("signupEmailError"), u"Email is required"_s);
    EXPECT_EQ(shown("signupPasswordError"), u"Password is required"_s);
    EXPECT_EQ(shown("signupClinicNameError"), u"Clinic name is required"_s);
    EXPECT_EQ(shown("signupWhatsAppError"), u"Enter a valid number, e.g. 0300 1234567 or +971 50 123 4567"_s);
    EXPECT_FALSE(visible("signupInviteCode"));
    EXPECT_TRUE(auth.signUps.isEmpty());
}

TEST_F(SignupScreenTest, CreatingSendsTheTrimmedClinicAndTheNormalisedNumber)
{
    type("signupFullNameInput", u" Ayesha Khan"_s);
    type("signupEmailInput", u"ayesha@clinic.pk"_s);
    type("signupPasswordInput", u"secret1"_s);
    type("signupClinicNameInput", u"  Shifa Clinic  "_s);
    type("signupWhatsAppInput", u"0300 1234567"_s);
    submit();
    ASSERT_EQ(auth.signUps.size(), 1);
    EXPECT_EQ(auth.signUps[0],
        (QStringList { u"ayesha@clinic.pk"_s, u"secret1"_s, u" Ayesha Khan"_s, u"Shifa Clinic"_s, QString(),
            u"923001234567"_s }));
}

TEST_F(SignupScreenTest, JoiningSwapsTheFieldsAndTheirChecks)
{
    submit(); // create-mode messages first
    fixture.click(fixture.find<QQuickItem>("signupModeJoin"));
    EXPECT_FALSE(visible("signupClinicName"));
    EXPECT_FALSE(visible("signupWhatsApp"));
    EXPECT_TRUE(visible("signupInviteCode"));
    EXPECT_EQ(shown("signupInviteCodeError"), QString());

    type("signupFullNameInput", u"Bilal"_s);
    type("signupEmailInput", u"bilal@clinic.pk"_s);
    type("signupPasswordInput", u"secret1"_s);
    submit();
    EXPECT_EQ(shown("signupInviteCodeError"), u"Invite code is required"_s);
    EXPECT_TRUE(auth.signUps.isEmpty());

    // Enter in the invite-code field submits; the code is trimmed, its letters kept.
    type("signupInviteCodeInput", u"  ab12Cd "_s);
    fixture.find<QQuickItem>("signupInviteCodeInput")->forceActiveFocus();
    QTest::keyClick(fixture.window(), Qt::Key_Return);
    ASSERT_EQ(auth.signUps.size(), 1);
    EXPECT_EQ(auth.signUps[0],
        (QStringList { u"bilal@clinic.pk"_s, u"secret1"_s, u"Bilal"_s, QString(), u"ab12Cd"_s, QString() }));
}

TEST_F(SignupScreenTest, BusyLocksTheChoiceAndTheFields)
{
    auth.setBusy(true);
    for (const char *name : { "signupModeCreate", "signupModeJoin", "signupFullNameInput", "signupEmailInput",
             "signupPasswordInput", "signupClinicNameInput", "signupWhatsAppInput", "signupButton",
             "backToLoginButton" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fixture.find<QQuickItem>(name)->isEnabled());
    }
    fixture.click(fixture.find<QQuickItem>("signupModeJoin"));
    EXPECT_TRUE(visible("signupClinicName"));
    EXPECT_TRUE(fixture.find<QQuickItem>("signupPasswordToggle")->isEnabled());

    auth.setBusy(false);
    auth.setError(u"That invite code is invalid. Check it with your clinic admin."_s);
    EXPECT_TRUE(visible("signupErrorBox"));
}
