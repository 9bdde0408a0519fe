/*
 * Checks the age calculation and the registration form without its page: values go in through the
 * setters, submit() checks them and the stored row is read back. submit() answers false at once
 * when a field is refused, with a message under that field; otherwise it answers true and the work
 * goes on until busy() drops. What came of it is then in savedPatient() and the saved signal, or
 * in errorText().
 */
#include "patient_screen_fixture.h"

#include "features/patients/screens/registration_form.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

TEST(PatientFormAge, CountsWholeYearsUntilThisYearsBirthday)
{
    struct Case
    {
        QDate birth;
        QDate today;
        int age;
    };
    // The age is the difference in years, less one while the birthday is still ahead: 2025 - 2000
    // = 25, but 24 on 28 February, as 29 February has not been reached; 1 March gives 25.
    const Case cases[] = {
        { QDate(2000, 2, 29), QDate(2025, 2, 28), 24 },
        { QDate(2000, 2, 29), QDate(2025, 3, 1), 25 },
        { QDate(1990, 3, 5), QDate(2026, 3, 5), 36 },
        { QDate(1990, 3, 5), QDate(2026, 3, 4), 35 },
        { QDate(1990, 12, 1), QDate(2026, 3, 20), 35 },
        { QDate(2026, 1, 10), QDate(2026, 3, 20), 0 },
        { QDate(2025, 6, 10), QDate(2026, 3, 20), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.birth.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(PatientForm::ageOn(c.birth, c.today), c.age);
    }
}

class RegistrationFormTest : public PatientScreenTest
{
protected:
    void SetUp() override
    {
        PatientScreenTest::SetUp();
        form.setContainer(&container);
    }
    /// Submits and waits for the holder to finish.
    void submitAndWait()
    {
        // True from submit() means only that the work began: a duplicate also gets this far and is
        // reported in errorText().
        ASSERT_TRUE(form.submit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 20000));
    }

    RegistrationForm form;
};

TEST_F(RegistrationFormTest, BlankRequiredFieldsShowTheirMessagesAndSendNothing)
{
    // Spaces alone count as blank, and the mobile number was never set, so both messages appear
    // together.
    form.setFullName(u"   "_s);
    EXPECT_FALSE(form.submit());
    EXPECT_EQ(form.fullNameError(), u"Full name is required"_s);
    EXPECT_EQ(form.mobileError(), u"Mobile number is required"_s);
    EXPECT_FALSE(form.busy());
    // The first of the dashboard figures serves as the count of stored patients.
    EXPECT_EQ(
        run(container.read(patientRepositoryProvider)->getDashboardStats(u"clinic-a"_s)).constFirst().second,
        0);
}

TEST_F(RegistrationFormTest, AgeOfLettersOrPastTheBackendColumnIsRefusedUnderItsFieldAndTheLimitStored)
{
    form.setFullName(u"Amina Khan"_s);
    form.setMobile(u"03001234567"_s);
    // 2147483648 and -2147483649 lie one step outside a signed 32-bit integer, and the 24-digit
    // number is too long even for 64 bits. Letters and a fraction are refused in the same way.
    for (const QString &age : { u"2147483648"_s, u"99999999999"_s, u"-2147483649"_s,
             u"123456789012345678901234"_s, u"abc"_s, u"forty"_s, u"12.5"_s }) {
        SCOPED_TRACE(age.toStdString());
        form.setAgeText(age);
        EXPECT_FALSE(form.submit());
        EXPECT_EQ(form.ageError(), u"Enter a valid age"_s);
        EXPECT_FALSE(form.busy());
    }
    EXPECT_EQ(
        run(container.read(patientRepositoryProvider)->getDashboardStats(u"clinic-a"_s)).constFirst().second,
        0);

    // The largest signed 32-bit value still passes, and the message left by the refused ages is
    // cleared.
    form.setAgeText(u"2147483647"_s);
    submitAndWait();
    EXPECT_TRUE(form.ageError().isEmpty());
    const std::optional<Patient> row = storedById(form.savedPatient().value<Patient>()->id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fields().age, 2147483647);
}

TEST_F(RegistrationFormTest, OnlyTheRequiredFieldsStoreAbsentChoicesAndEmptyTexts)
{
    QSignalSpy saved(&form, &RegistrationForm::saved);
    form.setFullName(u"  Amina Khan "_s);
    form.setMobile(u" 0300 1234567 "_s);
    form.setCnic(u"   "_s);
    form.setAgeText(u"  "_s);
    submitAndWait();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(form.errorText(), QString());

    const Patient sent = form.savedPatient().value<Patient>();
    // The test sets no id: the form makes a random (version 4) UUID itself.
    EXPECT_EQ(QUuid::fromString(sent->id).version(), QUuid::Random);
    const std::optional<Patient> row = storedById(sent->id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fields().fullName, u"Amina Khan"_s);
    EXPECT_EQ(row->fields().mobile, u"0300 1234567"_s);
    EXPECT_EQ(row->fields().patientNumber, QString());
    // Blank input is stored in two ways: CNIC, age and the unpicked choices are absent, while the
    // free texts below are present and empty.
    EXPECT_FALSE(row->fields().cnic);
    EXPECT_FALSE(row->fields().dateOfBirth);
    EXPECT_FALSE(row->fields().age);
    EXPECT_FALSE(row->fields().gender);
    EXPECT_FALSE(row->fields().bloodGroup);
    for (const auto &text : { row->fields().address, row->fields().allergies, row->fields().emergencyContact,
             row->fields().notes })
        EXPECT_EQ(text, std::optional<QString>(QString()));
    // Both times come from the fixture's clock, which stands at at(20, 12).
    EXPECT_EQ(row->fields().createdAt, at(20, 12));
    EXPECT_EQ(row->fields().updatedAt, at(20, 12));
}

TEST_F(RegistrationFormTest, PickedBirthDayReplacesTheTypedAgeAndEveryFieldIsStored)
{
    form.setFullName(u"Bilal Raza"_s);
    form.setMobile(u"0311"_s);
    form.setAgeText(u"50"_s);
    EXPECT_EQ(form.dateOfBirthText(), u"Select date"_s);
    form.pickDateOfBirth();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return AppServices::instance()->dialogs()->datePicker() != nullptr; }, 20000));
    // Always opened on 1 January 2000, whatever was picked before.
    EXPECT_EQ(AppServices::instance()->dialogs()->datePicker()->selectedDate(), QDate(2000, 1, 1));
    pickDay(QDate(1990, 3, 5));
    EXPECT_EQ(form.dateOfBirthText(), u"5/3/1990"_s);
    // Counted on the clock's day, 20 March 2026: 2026 - 1990 = 36, with the birthday on 5 March
    // already past. The typed 50 is gone.
    EXPECT_EQ(form.ageText(), u"36"_s);
    form.setAgeText(u"37"_s); // typed after the pick: kept as typed

    form.setCnic(u" 35202-1234567-1 "_s);
    form.setGender(u"Female"_s);
    form.setBloodGroup(u"AB-"_s);
    form.setAddress(u" House 4, Lahore "_s);
    form.setAllergies(u"Penicillin"_s);
    form.setEmergencyContact(u"0322"_s);
    form.setNotes(u"Diabetic"_s);
    submitAndWait();
    const std::optional<Patient> row = storedById(form.savedPatient().value<Patient>()->id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fields().cnic, u"35202-1234567-1"_s);
    ASSERT_TRUE(row->fields().dateOfBirth);
    EXPECT_EQ(row->fields().dateOfBirth->date(), QDate(1990, 3, 5));
    // Submitting does not work the age out again from the birth day, which would give 36.
    EXPECT_EQ(row->fields().age, 37);
    EXPECT_EQ(row->fields().gender, u"Female"_s);
    EXPECT_EQ(row->fields().bloodGroup, u"AB-"_s);
    EXPECT_EQ(row->fields().address, u"House 4, Lahore"_s);
    EXPECT_EQ(row->fields().notes, u"Diabetic"_s);

    // A dismissed picker changes nothing.
    form.pickDateOfBirth();
    DialogHost *dialogs = AppServices::instance()->dialogs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->datePicker() != nullptr; }, 20000));
    EXPECT_EQ(dialogs->datePicker()->selectedDate(), QDate(2000, 1, 1));
    dialogs->dismiss(dialogs->current().value(u"id"_s).toInt());
    // The checks below look for the absence of a change, so an answer still under way must be
    // given time first.
    ASSERT_TRUE(waitPastAnswers());
    EXPECT_EQ(form.dateOfBirthText(), u"5/3/1990"_s);
    EXPECT_EQ(form.ageText(), u"37"_s);
}

TEST_F(RegistrationFormTest, SecondSubmitIsADuplicateAndRegisterAnotherStartsAfresh)
{
    QSignalSpy saved(&form, &RegistrationForm::saved);
    form.setFullName(u"Amina Khan"_s);
    form.setMobile(u"0300"_s);
    form.setGender(u"Male"_s);
    submitAndWait();
    ASSERT_EQ(saved.size(), 1);
    const QString firstId = form.savedPatient().value<Patient>()->id;

    // The dialog closed by a tap outside: the same values go again, under a new id.
    submitAndWait();
    // The form kept its values after the first save, so mobile 0300 is sent twice and the second
    // is refused without another saved signal.
    EXPECT_EQ(form.errorText(), u"A patient with this mobile or CNIC already exists."_s);
    EXPECT_EQ(form.fullName(), u"Amina Khan"_s);
    EXPECT_EQ(saved.size(), 1);

    // Clears the error message as well as the input, so nothing of the refused attempt is left for
    // the next patient.
    form.registerAnother();
    for (const QString &text :
        { form.fullName(), form.mobile(), form.gender(), form.ageText(), form.errorText() })
        EXPECT_EQ(text, QString());
    EXPECT_EQ(form.dateOfBirthText(), u"Select date"_s);
    form.setFullName(u"Bilal Raza"_s);
    form.setMobile(u"0311"_s);
    submitAndWait();
    EXPECT_EQ(saved.size(), 2);
    EXPECT_NE(form.savedPatient().value<Patient>()->id, firstId);
}

TEST_F(RegistrationFormTest, EveryVisitStartsWithoutTheEarlierOutcome)
{
    form.setFullName(u"Amina Khan"_s);
    form.setMobile(u"0300"_s);
    submitAndWait();
    ASSERT_TRUE(form.savedPatient().isValid());

    // The outcome belongs to the form object and not to the shared container: a second form on the
    // same container starts without one.
    RegistrationForm next;
    next.setContainer(&container);
    EXPECT_FALSE(next.savedPatient().isValid());
    EXPECT_EQ(next.errorText(), QString());

    signIn(std::nullopt);
    RegistrationForm signedOut;
    signedOut.setContainer(&container);
    signedOut.setFullName(u"Bilal"_s);
    signedOut.setMobile(u"0311"_s);
    // Being signed out is no field error: submit() still answers true and the refusal comes when
    // the work ends.
    ASSERT_TRUE(signedOut.submit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !signedOut.busy(); }, 20000));
    EXPECT_EQ(signedOut.errorText(), u"You must be logged in to register a patient."_s);
}

} // namespace
} // namespace tovira::test
