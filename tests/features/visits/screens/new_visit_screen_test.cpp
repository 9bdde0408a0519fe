/*
 * Drives the new visit page over a local database and a router, then checks what is stored, shown
 * and left on the page stack. A test normally calls open(), fills in and submits the form, and
 * waits in handedOver() for the page to be replaced by the prescription builder, whose route
 * carries the saved visit. The container, router and signed-in user are shared fixture state, so
 * the patient is stored and the router set before the screen loads.
 */
#include "care_screen_fixture.h"

#include "features/doctors/providers/doctor_providers.h"
#include "features/visits/providers/visit_providers.h"
#include "features/visits/screens/new_visit_form.h"
#include "features/visits/screens/prescription_builder_form.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class NewVisitScreenTest : public CareScreenTest
{
protected:
    // Returns null when the screen fails to load, so callers assert on the result before using it.
    // The patient is handed over as a property after loading, and the form is then looked up by
    // its object name.
    NewVisitForm *open()
    {
        const Patient owner = storedPatient();
        route(u"/patients/p1"_s, u"/patients/p1/new-visit"_s);
        QObject *screen = load(u"NewVisitScreen"_s);
        if (!screen)
            return nullptr;
        screen->setProperty("patient", QVariant::fromValue(owner));
        return fixture->find<NewVisitForm>("newVisitForm");
    }
    /// The visit handed to the prescription builder, once the page was replaced by it.
    std::optional<Visit> handedOver()
    {
        // Saving finishes later than the click or submit() that starts it, so this waits up to 20
        // seconds for the route to change. A save that fails leaves the route alone and ends in
        // nullopt.
        if (!QTest::qWaitFor([&] { return router->location().endsWith(u"/prescription"_s); }, 20000))
            return std::nullopt;
        return router->current().extra.toMap().value(u"visit"_s).value<Visit>();
    }
    // Stores the doctor under the clinic of careUser(), the same clinic the signed-in user belongs
    // to.
    Doctor storedDoctor(const QString &id, const QString &name)
    {
        return run(
            container.read(doctorRepositoryProvider)
                ->createDoctor(Doctor({ .id = id, .fullName = name, .createdAt = at(1), .updatedAt = at(1) }),
                    careUser()->clinicId));
    }
};

TEST_F(NewVisitScreenTest, UntouchedFormSavesAWalkInOfTheSignedInUserAndReplacesThePage)
{
    NewVisitForm *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(shown("appBarTitle"), u"New Visit — Amina Khan"_s);
    EXPECT_EQ(shown("visitFollowUpText"), u"Not set"_s);

    fixture->click(fixture->findItem("visitSave"));
    const std::optional<Visit> saved = handedOver();
    ASSERT_TRUE(saved);
    // route() put the form over the patient page, which makes two pages. Replacing the form keeps
    // the depth at 2, while pushing the builder would have made it 3.
    EXPECT_EQ(router->depth(), 2); // the patient page stays below; the form page is gone
    EXPECT_EQ(router->pages().constFirst().path(), u"/patients/p1"_s);
    EXPECT_EQ(saved->fields().patientId, u"p1"_s);
    // With no doctor chosen, the id of the signed-in user is saved as the doctor.
    EXPECT_EQ(saved->fields().doctorId, u"user-1"_s);
    EXPECT_EQ(saved->fields().visitType, u"Walk-in"_s);
    EXPECT_EQ(saved->fields().visitDate, at(20, 12));
    EXPECT_FALSE(saved->fields().followUpDate);
    for (const auto &text : { saved->fields().chiefComplaint, saved->fields().symptoms, saved->fields().pulse,
             saved->fields().doctorNotes })
        EXPECT_EQ(text, u""_s);
    EXPECT_EQ(router->current().extra.toMap().value(u"patient"_s).value<Patient>()->id, u"p1"_s);
    EXPECT_EQ(valueOf(patientVisitsProvider(u"p1"_s)).size(), 1);
}

TEST_F(NewVisitScreenTest, SavedFromASinglePageStackLeavesOneVisitAndNoWayBackToTheForm)
{
    // The side bar's "New Patient", then "Start Visit Now": the form is the stack's only page.
    const Patient owner = storedPatient();
    // Starting the router on the form, without a push, leaves no patient page below it. Replacing
    // the only page must keep the depth at 1.
    router.emplace(careUser(), u"/patients/p1/new-visit"_s);
    AppServices::instance()->setRouter(&*router);
    ASSERT_EQ(router->depth(), 1);
    QObject *screen = load(u"NewVisitScreen"_s);
    ASSERT_NE(screen, nullptr);
    screen->setProperty("patient", QVariant::fromValue(owner));

    fixture->click(fixture->findItem("visitSave"));
    const std::optional<Visit> saved = handedOver();
    ASSERT_TRUE(saved);
    ASSERT_EQ(router->depth(), 1);
    EXPECT_FALSE(router->canPop());
    EXPECT_EQ(router->current().path(), u"/patients/p1/prescription"_s);
    EXPECT_EQ(text(u"SELECT count(*) FROM visits_table"_s), u"1"_s);

    // "Done" on the builder, with nothing below it, leads to the patient's profile.
    PrescriptionBuilderForm builder;
    // The builder form is used without its screen, so the container and patient are set by hand
    // before leave(). There is no page to pop, so the profile has to take the place of the current
    // page, and the depth stays 1.
    builder.setContainer(&container);
    builder.setPatient(QVariant::fromValue(owner));
    builder.leave();
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(router->location(), u"/patients/p1"_s);
    // Lets pending work finish before counting again, so that a second visit saved late would be
    // noticed.
    fixture->settle();
    EXPECT_EQ(text(u"SELECT count(*) FROM visits_table"_s), u"1"_s);
}

TEST_F(NewVisitScreenTest, TextsAreStoredTrimmedAsTypedWithTheChosenType)
{
    NewVisitForm *form = open();
    ASSERT_NE(form, nullptr);
    // Trimming applies to both ends and to line breaks: "  fast  " is stored as "fast" and "Flu"
    // loses its newline.
    form->setText(u"pulse"_s, u"  fast  "_s);
    form->setText(u"bloodPressure"_s, u" 120/80 "_s);
    form->setText(u"diagnosis"_s, u"Flu\n"_s);
    form->setVisitType(u"Emergency"_s);
    form->setVisitType(u"Home"_s); // not one of the four: ignored
    form->submit();
    const std::optional<Visit> saved = handedOver();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fields().pulse, u"fast"_s);
    EXPECT_EQ(saved->fields().bloodPressure, u"120/80"_s);
    EXPECT_EQ(saved->fields().diagnosis, u"Flu"_s);
    EXPECT_EQ(saved->fields().visitType, u"Emergency"_s);
}

TEST_F(NewVisitScreenTest, ADoctorMadeInactiveShowsAsNotSpecifiedButIsStillSaved)
{
    // Stored in the opposite order to the one expected in the list, so the label check also covers
    // the sorting.
    storedDoctor(u"d1"_s, u"Dr. Bilal"_s);
    storedDoctor(u"d2"_s, u"Dr. Ayesha"_s);
    NewVisitForm *form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->doctorLabels().size() == 3; }, 20000));
    EXPECT_EQ(form->doctorLabels(), (QStringList { u"Not specified"_s, u"Dr. Ayesha"_s, u"Dr. Bilal"_s }));
    // Label 0 is "Not specified", so index 2 is the second doctor listed, Dr. Bilal, whose id is
    // d1.
    form->chooseDoctor(2);
    EXPECT_EQ(form->doctorIndex(), 2);

    // The list refreshes without d1 and the shown index falls back to 0, yet the form keeps the
    // chosen id. That is why the saved visit still names d1.
    run(container.read(doctorRepositoryProvider)->setActive(u"d1"_s, false, careUser()->clinicId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->doctorLabels().size() == 2; }, 20000));
    EXPECT_EQ(form->doctorIndex(), 0);
    form->submit();
    const std::optional<Visit> saved = handedOver();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fields().doctorId, u"d1"_s);
}

TEST_F(NewVisitScreenTest, FollowUpPickerSpansAYearFromTodayAndOffersAWeekAhead)
{
    NewVisitForm *form = open();
    ASSERT_NE(form, nullptr);
    DialogHost *dialogs = AppServices::instance()->dialogs();
    // The first round accepts a picked day and the second dismisses the dialog, so the same text
    // is expected after both.
    for (int round = 0; round < 2; ++round) {
        fixture->click(fixture->findItem("visitFollowUp"));
        const QVariantMap request = openDialog();
        ASSERT_EQ(request.value(u"kind"_s), u"date"_s);
        ASSERT_NE(dialogs->datePicker(), nullptr);
        EXPECT_EQ(dialogs->datePicker()->firstDate(), QDate(2026, 3, 20));
        EXPECT_EQ(dialogs->datePicker()->lastDate(), QDate(2027, 3, 20));
        // Always a week ahead, also after a day was picked.
        EXPECT_EQ(dialogs->datePicker()->selectedDate(), QDate(2026, 3, 27));
        if (round == 0) {
            // The month counts from zero here: 3 is April, so this picks 9 April 2026, shown as
            // 9/4/2026 and saved as local midnight of that day.
            dialogs->datePicker()->select(2026, 3, 9);
            dialogs->accept(request.value(u"id"_s).toInt());
        } else {
            dialogs->dismiss(request.value(u"id"_s).toInt());
        }
        fixture->settle();
        EXPECT_EQ(shown("visitFollowUpText"), u"9/4/2026"_s); // a dismissal keeps the picked day
    }
    form->submit();
    const std::optional<Visit> saved = handedOver();
    ASSERT_TRUE(saved && saved->fields().followUpDate);
    EXPECT_EQ(*saved->fields().followUpDate, DateTime::localMidnight(QDate(2026, 4, 9)));
}

TEST_F(NewVisitScreenTest, AFailedSaveShowsItsTextAndStaysWithAnEarlierStateCleared)
{
    // An error left by an earlier page must not show on a new one.
    signIn(std::nullopt);
    // Creating a visit with nobody signed in fails, which leaves an error in the provider of the
    // container that the page will use.
    run(container.read(visitCreationProvider)->createVisit(visit(u"v0"_s, u"p1"_s)));
    signIn(careUser());
    storedPatient();
    // Signed out again so that the submit below fails too. The patient was stored while signed in,
    // which is why the steps of open() are written out here instead of calling it.
    signIn(std::nullopt);
    route(u"/patients/p1"_s, u"/patients/p1/new-visit"_s);
    QObject *screen = load(u"NewVisitScreen"_s);
    ASSERT_NE(screen, nullptr);
    auto *form = fixture->find<NewVisitForm>("newVisitForm");
    EXPECT_FALSE(visible("visitError"));

    form->setText(u"chiefComplaint"_s, u"Cough"_s);
    form->submit();
    // Waiting for the error means something only because it was seen hidden after loading;
    // otherwise the old error could pass for the new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("visitError"); }, 20000));
    EXPECT_EQ(shown("visitErrorText"), u"You must be logged in to create a visit."_s);
    // A failed save must not replace the page or drop typed text, so the user can try again.
    EXPECT_EQ(router->location(), u"/patients/p1/new-visit"_s);
    EXPECT_EQ(form->text(u"chiefComplaint"_s), u"Cough"_s);
}

} // namespace
} // namespace tovira::test
