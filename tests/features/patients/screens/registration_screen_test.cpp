#include "patient_screen_fixture.h"

#include "features/patients/screens/registration_form.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class RegistrationScreenTest : public PatientScreenTest
{
protected:
    void SetUp() override
    {
        PatientScreenTest::SetUp();
        routeTo(u"/patients/search"_s, u"/patients/register"_s);
        ASSERT_NE(load(u"RegistrationScreen"_s), nullptr);
    }
    RegistrationForm *form() const { return fixture->find<RegistrationForm>("registrationForm"); }
    void type(const char *field, const QString &text) { item(field)->setProperty("text", text); }
    /// Fills the two required fields, presses the button and waits for the dialog.
    void registerPatient(const QString &mobile = u"0300"_s)
    {
        type("fullNameFieldInput", u"Amina Khan"_s);
        type("mobileFieldInput", mobile);
        fixture->click(item("patientFormSubmit"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(); }, 5000));
        fixture->settle();
    }
    /// A button of the dialog, pressed through its clicked signal (the popup animates in).
    void press(const char *button) const
    {
        auto *found = fixture->find<QQuickItem>(button);
        ASSERT_NE(found, nullptr) << button;
        QMetaObject::invokeMethod(found, "clicked");
        QCoreApplication::processEvents();
    }
    bool dialogOpen() const
    {
        auto *dialog = fixture->find<QObject>("patientSavedDialog");
        return dialog && dialog->property("opened").toBool();
    }
    QString savedId() const { return form()->savedPatient().value<Patient>().id(); }
};

TEST_F(RegistrationScreenTest, MessagesUnderTheFieldsThenTheDialogAfterASave)
{
    EXPECT_EQ(shown("appBarTitle"), u"Patient Registration"_s);
    EXPECT_EQ(shown("patientFormHeading"), u"New Patient"_s);
    EXPECT_EQ(shown("dateOfBirthText"), u"Select date"_s);
    fixture->click(item("patientFormSubmit"));
    EXPECT_EQ(shown("fullNameFieldError"), u"Full name is required"_s);
    EXPECT_EQ(shown("mobileFieldError"), u"Mobile number is required"_s);

    registerPatient();
    EXPECT_EQ(shown("fullNameFieldError"), QString());
    // The form keeps its values while the dialog is up.
    EXPECT_EQ(item("fullNameFieldInput")->property("text").toString(), u"Amina Khan"_s);
}

TEST_F(RegistrationScreenTest, DuplicateShowsInTheRedBox)
{
    stored(u"old"_s, u"0300"_s, u"Amina Khan"_s);
    type("fullNameFieldInput", u"Amina K"_s);
    type("mobileFieldInput", u"0300"_s);
    fixture->click(item("patientFormSubmit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("patientFormErrorText").isEmpty(); }, 5000));
    EXPECT_EQ(shown("patientFormErrorText"), u"A patient with this mobile or CNIC already exists."_s);
    EXPECT_TRUE(item("patientFormSubmit")->isEnabled());
}

TEST_F(RegistrationScreenTest, DISABLED_StartVisitAndEditDetailsReplaceThisPage)
{
    struct Case
    {
        const char *button;
        QString suffix;
    };
    for (const Case &c : { Case { "startVisitButton", u"/new-visit"_s }, Case { "editDetailsButton", u"/edit"_s } }) {
        SCOPED_TRACE(c.button);
        routeTo(u"/patients/search"_s, u"/patients/register"_s);
        form()->registerAnother();
        registerPatient(u"03%1"_s.arg(qstrlen(c.button)));
        const QString id = savedId();
        auto statsBefore = container.listen(dashboardStatsProvider, [](const auto &) {});
        (void)run(container.future(dashboardStatsProvider));
        press(c.button);
        EXPECT_EQ(router->location(), u"/patients/"_s + id + c.suffix);
        EXPECT_EQ(router->depth(), 2); // the search page stays below
        EXPECT_EQ(router->current().extra.value<Patient>().id(), id);
        EXPECT_TRUE(container.read(dashboardStatsProvider).isLoading()); // figures computed again
    }
}

TEST_F(RegistrationScreenTest, DISABLED_GoToDashboardReplacesTheHistoryAndRegisterAnotherEmptiesTheForm)
{
    item("genderFieldBox")->setProperty("currentIndex", 1);
    registerPatient();
    press("registerAnotherButton");
    fixture->settle();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(item("fullNameFieldInput")->property("text").toString(), QString());
    EXPECT_EQ(item("genderFieldBox")->property("currentIndex").toInt(), -1);
    EXPECT_EQ(router->location(), u"/patients/register"_s);

    registerPatient(u"0399"_s);
    press("goToDashboardButton");
    EXPECT_EQ(router->location(), u"/dashboard"_s);
    EXPECT_EQ(router->depth(), 1);
}

} // namespace
} // namespace tovira::test
