/*
 * Drives the patient registration page: fills in its fields, submits, and checks the field
 * messages, the error for a duplicate and where the buttons of the saved dialog lead. Each test
 * starts with the page loaded and the router standing on it, above the search page. Results are
 * read back from the page's items, from its RegistrationForm and from the router. A successful
 * save opens the dialog, so the helpers wait for it to open or close before they go on.
 */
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
        // The base class routes to the dashboard, so it has to run before the route below replaces
        // that.
        PatientScreenTest::SetUp();
        routeTo(u"/patients/search"_s, u"/patients/register"_s);
        ASSERT_NE(load(u"RegistrationScreen"_s), nullptr);
    }
    RegistrationForm *form() const { return fixture->find<RegistrationForm>("registrationForm"); }
    // Replaces the whole text at once, without key events.
    void type(const char *field, const QString &text) { item(field)->setProperty("text", text); }
    /// Fills the two required fields, presses the button and waits for the dialog.
    void registerPatient(const QString &mobile = u"0300"_s)
    {
        // A closing dialog still takes the clicks meant for the page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogVisible(); }, 20000));
        type("fullNameFieldInput", u"Amina Khan"_s);
        type("mobileFieldInput", mobile);
        fixture->click(item("patientFormSubmit"));
        // Only a successful save opens the dialog. A mobile number already stored would end in the
        // error box and fail here after 20 seconds, so a test that registers twice needs two
        // numbers.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(); }, 20000));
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
        // "opened" is true only once the popup is fully open, while "visible" below also covers
        // the time it animates in or out. A dialog that is not found counts as closed in both.
        auto *dialog = fixture->find<QObject>("patientSavedDialog");
        return dialog && dialog->property("opened").toBool();
    }
    bool dialogVisible() const
    {
        auto *dialog = fixture->find<QObject>("patientSavedDialog");
        return dialog && dialog->property("visible").toBool();
    }
    /// Opens a drop-down with a click and clicks the entry at `index` in its list.
    void chooseInBox(const char *box, int index) const
    {
        auto *combo = item(box);
        ASSERT_NE(combo, nullptr) << box;
        fixture->click(combo);
        QObject *popup = combo->property("popup").value<QObject *>();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 20000));
        auto *list = qobject_cast<QQuickItem *>(popup->property("contentItem").value<QObject *>());
        ASSERT_NE(list, nullptr);
        QQuickItem *entry = nullptr;
        // A list view has items only for the entries it has created, so an index far outside the
        // visible part would give null and fail the next check.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
        ASSERT_NE(entry, nullptr);
        fixture->click(entry);
        // Waits until the list is gone, so that it cannot take the next click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 20000));
    }
    QString savedId() const { return form()->savedPatient().value<Patient>()->id; }
};

TEST_F(RegistrationScreenTest, MessagesUnderTheFieldsThenTheDialogAfterASave)
{
    EXPECT_EQ(shown("appBarTitle"), u"Patient Registration"_s);
    EXPECT_EQ(shown("patientFormHeading"), u"New Patient"_s);
    EXPECT_EQ(shown("dateOfBirthText"), u"Select date"_s);
    // Submitting the empty form must show both messages together, not just the first.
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
    // The name differs from the stored one and no CNIC is typed, so the mobile number alone makes
    // this a duplicate.
    type("fullNameFieldInput", u"Amina K"_s);
    type("mobileFieldInput", u"0300"_s);
    fixture->click(item("patientFormSubmit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("patientFormErrorText").isEmpty(); }, 20000));
    EXPECT_EQ(shown("patientFormErrorText"), u"A patient with this mobile or CNIC already exists."_s);
    // The button works again after the refusal, so the user can correct the entry and retry.
    EXPECT_TRUE(item("patientFormSubmit")->isEnabled());
}

TEST_F(RegistrationScreenTest, StartVisitAndEditDetailsReplaceThisPage)
{
    // A doctor may open the new-visit page; the redirect would send a receptionist elsewhere.
    UserProfile::Fields doctorFields = receptionist().fields();
    doctorFields.role = UserRole::doctor;
    const UserProfile doctor(doctorFields);
    signIn(doctor);
    struct Case
    {
        const char *button;
        QString suffix;
    };
    for (const Case &c :
        { Case { "startVisitButton", u"/new-visit"_s }, Case { "editDetailsButton", u"/edit"_s } }) {
        SCOPED_TRACE(c.button);
        // AppServices lets go of the old router before emplace destroys it, and gets the new one
        // only when its stack is complete.
        AppServices::instance()->setRouter(nullptr);
        router.emplace(doctor, u"/patients/search"_s);
        router->push(u"/patients/register"_s);
        AppServices::instance()->setRouter(&*router);
        // The page is not reloaded between the rounds, so the second one first has to clear the
        // patient and the dialog left by the first.
        form()->registerAnother();
        // The length of the button's name makes the number differ: 16 letters give "0316" and 17
        // give "0317", so the second round is no duplicate.
        registerPatient(u"03%1"_s.arg(qstrlen(c.button)));
        const QString id = savedId();
        // The figures are computed once; the button has them computed (and delivered) again.
        int computations = 0;
        ProviderSubscription watched = container.listen(
            dashboardStatsProvider, [&](const auto &) { ++computations; }, true);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !container.read(dashboardStatsProvider).isLoading(); }, 20000));
        // Taken once the first figures have loaded, so that only deliveries after the press count
        // below.
        const int before = computations;
        press(c.button);
        EXPECT_EQ(router->location(), u"/patients/"_s + id + c.suffix);
        EXPECT_EQ(router->depth(), 2); // the search page stays below
        // The next page is handed the saved patient itself along with the path.
        EXPECT_EQ(router->current().extra.value<Patient>()->id, id);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return computations > before && !container.read(dashboardStatsProvider).isLoading(); },
            20000));
    }
}

TEST_F(RegistrationScreenTest, GoToDashboardReplacesTheHistoryAndRegisterAnotherEmptiesTheForm)
{
    // Chosen so that the tests below can tell an emptied drop-down from one never touched.
    chooseInBox("genderFieldBox", 1);
    EXPECT_EQ(form()->gender(), u"Female"_s);
    registerPatient();
    EXPECT_EQ(form()->savedPatient().value<Patient>()->gender, u"Female"_s);
    press("registerAnotherButton");
    fixture->settle();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(item("fullNameFieldInput")->property("text").toString(), QString());
    // An index of -1 means that nothing is selected, which also leaves the displayed text empty.
    EXPECT_EQ(item("genderFieldBox")->property("currentIndex").toInt(), -1);
    EXPECT_EQ(item("genderFieldBox")->property("displayText").toString(), QString());
    EXPECT_EQ(router->location(), u"/patients/register"_s);

    registerPatient(u"0399"_s);
    // The gender chosen for the first patient must not carry over: the second is saved with no
    // gender at all.
    EXPECT_FALSE(form()->savedPatient().value<Patient>()->gender);
    press("goToDashboardButton");
    EXPECT_EQ(router->location(), u"/dashboard"_s);
    // A depth of 1 shows that both the search and the registration page are gone, so there is
    // nothing to go back to.
    EXPECT_EQ(router->depth(), 1);
}

} // namespace
} // namespace tovira::test
