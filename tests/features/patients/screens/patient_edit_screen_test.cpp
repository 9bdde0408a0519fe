/*
 * Drives the patient edit page from end to end: a patient is stored, the page is opened over the
 * profile, items are found by name and changed, and the stored row is read back after saving. The
 * tests share the fixture's container, router and clock. Order matters: storedFull() comes before
 * open(), since the page fills itself from the stored patient, and the clock is moved before
 * save(), which stamps the update time. One test works on a PatientEditForm alone, without the
 * page.
 */
#include "patient_screen_fixture.h"

#include "core/theme/snack_bar_queue.h"
#include "features/patients/screens/patient_edit_form.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class PatientEditScreenTest : public PatientScreenTest
{
protected:
    /// A stored patient with every field set, the edit page pushed over its profile.
    Patient storedFull(const QString &gender = u"Female"_s,
        std::optional<DateTime> birth = DateTime::localMidnight(QDate(1985, 7, 3)))
    {
        // Both timestamps start at at(1), so a save that moves one and leaves the other can be
        // told apart.
        Patient full({ .id = u"p1"_s,
            .patientNumber = u"P-0007"_s,
            .fullName = u"Amina Khan"_s,
            .mobile = u"0300"_s,
            .cnic = u"35202-1"_s,
            .dateOfBirth = birth,
            .age = 40,
            .gender = gender,
            .bloodGroup = u"O+"_s,
            .address = u"Lahore"_s,
            .allergies = u"Dust"_s,
            .emergencyContact = u"0322"_s,
            .notes = u"None"_s,
            .createdAt = at(1),
            .updatedAt = at(1) });
        return run(container.read(patientRepositoryProvider)
                       ->registerPatient(full, receptionist()->clinicId, receptionist()->id));
    }
    void open(const Patient &patient)
    {
        // Three pages are stacked: search, profile, edit. The depth checked after a save counts on
        // this.
        routeTo(u"/patients/search"_s);
        router->push(u"/patients/"_s + patient->id, QVariant::fromValue(patient));
        router->push(u"/patients/"_s + patient->id + u"/edit"_s, QVariant::fromValue(patient));
        auto *screen = load(u"PatientEditScreen"_s);
        ASSERT_NE(screen, nullptr);
        screen->setProperty("patient", QVariant::fromValue(patient));
        fixture->settle();
    }
    PatientEditForm *form() const { return fixture->find<PatientEditForm>("patientEditForm"); }
    void save()
    {
        // Serves patient p1 alone, as the path is fixed here, and needs a save that succeeds:
        // otherwise the wait runs its 20 seconds and fails.
        fixture->click(item("patientFormSubmit"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return router->location() == u"/patients/p1"_s; }, 20000));
    }
};

TEST_F(PatientEditScreenTest, FilledFromThePatientAndSavedOverTheSameIdentity)
{
    const Patient original = storedFull();
    open(original);
    EXPECT_EQ(shown("appBarTitle"), u"Edit Patient"_s);
    EXPECT_EQ(shown("patientFormHeading"), u"Edit Amina Khan"_s);
    EXPECT_EQ(item("fullNameFieldInput")->property("text").toString(), u"Amina Khan"_s);
    EXPECT_EQ(item("ageFieldInput")->property("text").toString(), u"40"_s);
    EXPECT_EQ(shown("dateOfBirthText"), u"3/7/1985"_s);
    // Positions in the boxes' own choice lists: Female at 1, O+ at 6. Reordering the choices
    // changes these numbers.
    EXPECT_EQ(item("genderFieldBox")->property("currentIndex").toInt(), 1);
    EXPECT_EQ(item("bloodGroupFieldBox")->property("currentIndex").toInt(), 6);

    item("fullNameFieldInput")->setProperty("text", u"Amina Bibi"_s);
    EXPECT_EQ(shown("patientFormHeading"), u"Edit Amina Khan"_s); // does not follow the typing
    item("cnicFieldInput")->setProperty("text", QString());
    item("addressFieldInput")->setProperty("text", QString());
    clock.set(at(21, 8));
    save();

    const std::optional<Patient> row = storedById(u"p1"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fields().fullName, u"Amina Bibi"_s);
    // Cleared fields are not stored alike: an emptied CNIC becomes absent, an emptied address
    // stays present as an empty text.
    EXPECT_FALSE(row->fields().cnic);
    EXPECT_EQ(row->fields().address, std::optional<QString>(QString()));
    EXPECT_EQ(row->fields().createdAt, at(1));
    EXPECT_EQ(row->fields().updatedAt, at(21, 8));
    EXPECT_EQ(AppServices::instance()->snackBar()->message(), u"Patient details updated."_s);
    // The profile replaced the edit page, with the saved record; the search page stays below.
    EXPECT_EQ(router->depth(), 3);
    EXPECT_EQ(router->current().extra.value<Patient>()->fullName, u"Amina Bibi"_s);
}

TEST_F(PatientEditScreenTest, FilledFromTheStoredPatientRatherThanAnOlderRecordHandedOver)
{
    const Patient current = storedFull();
    // Differs from the stored row in name, mobile and allergies, so a field filled from the wrong
    // record is noticed.
    Patient::Fields older = current.fields();
    older.fullName = u"Amina"_s;
    older.mobile = u"0999"_s;
    older.allergies = std::nullopt;
    open(Patient(older));
    EXPECT_EQ(shown("patientFormHeading"), u"Edit Amina Khan"_s);
    EXPECT_EQ(item("fullNameFieldInput")->property("text").toString(), u"Amina Khan"_s);
    EXPECT_EQ(item("mobileFieldInput")->property("text").toString(), u"0300"_s);
    EXPECT_EQ(item("allergiesFieldInput")->property("text").toString(), u"Dust"_s);
    // Nothing was typed, so the save writes back what the fields show; values taken from the older
    // record would reach the row here.
    save();
    const std::optional<Patient> row = storedById(u"p1"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fields().fullName, u"Amina Khan"_s);
    EXPECT_EQ(row->fields().mobile, u"0300"_s);
    EXPECT_EQ(row->fields().allergies, u"Dust"_s);
}

TEST_F(PatientEditScreenTest, UnknownChoicesShowEmptyAndThePickerOpensOnTheStoredBirthDay)
{
    struct Case
    {
        std::optional<DateTime> birth;
        QDate opensOn;
    };
    // Without a stored birth day the picker falls back to 1 January 2000.
    const Case cases[] = { { DateTime::localMidnight(QDate(1985, 7, 3)), QDate(1985, 7, 3) },
        { std::nullopt, QDate(2000, 1, 1) } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opensOn.toString(Qt::ISODate).toStdString());
        PatientEditForm form;
        form.setContainer(&container);
        form.setPatient(QVariant::fromValue(Patient({ .id = u"p9"_s,
            .fullName = u"X"_s,
            .mobile = u"1"_s,
            .dateOfBirth = c.birth,
            .gender = u"male"_s,
            .bloodGroup = u"o+"_s })));
        // The choices are matched by exact case, so male and o+ select nothing.
        EXPECT_EQ(form.gender(), QString());
        EXPECT_EQ(form.bloodGroup(), QString());
        form.pickDateOfBirth();
        DialogHost *dialogs = AppServices::instance()->dialogs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->datePicker() != nullptr; }, 20000));
        EXPECT_EQ(dialogs->datePicker()->selectedDate(), c.opensOn);
        // The picker has to be gone before the next turn, whose wait would otherwise be satisfied
        // by this one, and before the form goes out of scope.
        dialogs->dismiss(dialogs->current().value(u"id"_s).toInt());
        ASSERT_TRUE(waitPastAnswers());
    }
}

TEST_F(PatientEditScreenTest, SavingUnchangedStoresANewUpdateTimeAndDropsUnknownChoices)
{
    // The stored male matches no choice, so the untouched save writes the gender as absent, while
    // O+ is kept.
    open(storedFull(u"male"_s));
    clock.set(at(22, 9));
    save();
    const std::optional<Patient> row = storedById(u"p1"_s);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->fields().gender);
    EXPECT_EQ(row->fields().bloodGroup, u"O+"_s);
    EXPECT_EQ(row->fields().updatedAt, at(22, 9));
}

TEST_F(PatientEditScreenTest, SignedOutTheErrorShowsInTheRedBox)
{
    const Patient original = storedFull();
    signIn(std::nullopt);
    open(original);
    // save() does not fit here: it waits for the profile, and a refused save stays on the edit
    // page.
    fixture->click(item("patientFormSubmit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("patientFormErrorText").isEmpty(); }, 20000));
    EXPECT_EQ(shown("patientFormErrorText"), u"You must be logged in to edit a patient."_s);
    EXPECT_EQ(router->location(), u"/patients/p1/edit"_s);
}

} // namespace
} // namespace tovira::test
