/*
 * Drives the doctors page end to end: a test stores the doctors it needs, opens the page, works
 * its dialog or its toggle, and reads the doctors back from the repository to see what was really
 * written. Page opening, saving and dialog answers come from the shared fixture, so what stands
 * here is the doctors' own texts and fields. Stored rows go in before the page is opened.
 */
#include "clinic_screen_fixture.h"

#include "features/doctors/providers/doctor_providers.h"
#include "features/doctors/screens/doctors_view.h"
#include "features/snack_messages.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::at;
using test::run;

// Both times are at(1), so after an edit an untouched createdAt can be told from a renewed
// updatedAt.
Doctor doctor(
    const QString &id, const QString &name, bool active = true, std::optional<QString> specialization = {})
{
    return Doctor({ .id = id,
        .fullName = name,
        .specialization = std::move(specialization),
        .isActive = active,
        .createdAt = at(1),
        .updatedAt = at(1) });
}

class DoctorsScreenTest : public test::ClinicScreenTest
{
protected:
    void store(const Doctor &d) { run(container.read(doctorRepositoryProvider)->createDoctor(d, u"c1"_s)); }
    [[nodiscard]] QList<Doctor> stored()
    {
        return storedIn(doctorRepositoryProvider, &DoctorRepository::watchDoctors);
    }
    DoctorsView *openScreen() { return openPage<DoctorsView>(u"DoctorsScreen"_s); }
};

TEST(DoctorListModel, SubtitleJoinsQualificationAndPhone)
{
    // One set of fields is filled step by step, from neither part to the phone alone to both. The
    // bullet stands only between two parts, with the qualification first.
    Doctor::Fields f = doctor(u"d"_s, u"Zafar"_s).fields();
    EXPECT_EQ(DoctorListModel::subtitle(Doctor(f)), QString());
    f.phone = u"0300"_s;
    EXPECT_EQ(DoctorListModel::subtitle(Doctor(f)), u"0300"_s);
    f.qualification = u"MBBS"_s;
    EXPECT_EQ(DoctorListModel::subtitle(Doctor(f)), u"MBBS • 0300"_s);
}

TEST_F(DoctorsScreenTest, EmptyListShowsZerosAndOffersToAdd)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(fixture->findItem("doctorsTotal")->property("value").toString(), u"0"_s);
    EXPECT_EQ(fixture->findItem("doctorsActive")->property("value").toString(), u"0"_s);
    EXPECT_EQ(fixture->findItem("doctorsDisabled")->property("value").toString(), u"0"_s);
    expectEmptyPageOffersToAdd(page, u"No doctors yet. Add one to get started."_s, u"Add Doctor"_s);
    EXPECT_TRUE(fixture->findItem("doctorFullName") != nullptr);
}

TEST_F(DoctorsScreenTest, CountsFollowTheList)
{
    store(doctor(u"d1"_s, u"Amna"_s));
    store(doctor(u"d2"_s, u"Bilal"_s, false));
    store(doctor(u"d3"_s, u"Zafar"_s, true, u"GP"_s));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    // Three in all, two active and one disabled: only Bilal was stored with active set to false.
    expectCounts(page, 3, 2, 1);
    const DoctorListModel *rows = page->doctors();
    EXPECT_EQ(rows->data(rows->index(2), DoctorListModel::DisplayNameRole).toString(), u"Dr. Zafar (GP)"_s);
}

TEST_F(DoctorsScreenTest, NewDoctorIsStoredActiveWithTextsAsTyped)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openAdd();
    DoctorDialogForm *form = page->dialog();
    // Spaces alone count as no name. The error is set by the time save returns, so it is checked
    // without a wait, and the same form then goes on to a save that succeeds.
    form->setProperty("fullName", u"  "_s);
    form->save();
    EXPECT_EQ(form->nameError(), u"Doctor name is required"_s);
    EXPECT_TRUE(stored().isEmpty());

    // The name loses its outer spaces, the email is kept although it is no address, and a phone of
    // spaces only is stored as no value, not as an empty string.
    ASSERT_TRUE(typeAndSave(
        form, { { "fullName", u" Amna Riaz "_s }, { "email", u"not an address"_s }, { "phone", u"  "_s } }));
    EXPECT_EQ(snack(), u"Doctor added."_s);
    EXPECT_FALSE(form->shown());
    ASSERT_EQ(stored().size(), 1);
    const Doctor::Fields saved = stored().front().fields();
    EXPECT_EQ(saved.fullName, u"Amna Riaz"_s);
    EXPECT_EQ(saved.email, u"not an address"_s);
    EXPECT_FALSE(saved.phone.has_value());
    EXPECT_TRUE(saved.isActive);
}

TEST_F(DoctorsScreenTest, EditingADisabledDoctorKeepsItDisabledAndClearsTheSpecialization)
{
    store(doctor(u"d1"_s, u"Zafar"_s, false, u"GP"_s));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openEdit(0);
    DoctorDialogForm *form = page->dialog();
    EXPECT_EQ(form->title(), u"Edit Doctor"_s);
    EXPECT_EQ(form->property("specialization").toString(), u"GP"_s);
    // Emptying the field must store no value at all, which is also what turns the display name
    // from "Dr. Zafar (GP)" into "Dr. Zafar".
    ASSERT_TRUE(typeAndSave(form, { { "specialization", QString() } }));
    EXPECT_EQ(snack(), u"Doctor updated."_s);
    const Doctor saved = stored().front();
    EXPECT_EQ(saved.fields().id, u"d1"_s);
    EXPECT_FALSE(saved.fields().isActive);
    EXPECT_FALSE(saved.fields().specialization.has_value());
    EXPECT_EQ(saved.displayName(), u"Dr. Zafar"_s);
    EXPECT_EQ(saved.fields().createdAt, at(1));
    EXPECT_EQ(saved.fields().updatedAt, at(20, 12));
}

TEST_F(DoctorsScreenTest, SignedOutSaveShowsTheFailureInTheDialog)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    // The name is a valid one, so the save gets past the name check and fails for the missing
    // sign-in alone.
    expectSignedOutAddFails(page, "fullName", u"Amna"_s, u"You must be logged in to manage doctors."_s);
}

TEST_F(DoctorsScreenTest, EnablingAsksFirstAndCancelChangesNothing)
{
    store(doctor(u"d1"_s, u"Zafar"_s, false));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);

    // Set up before the first toggle, so that a message shown after the cancelled answer would be
    // counted too.
    const test::SnackMessages messages;
    const QVariantMap request = answerToggle(page, 0, false);
    expectRequest(request, u"Enable doctor?"_s, u"Zafar will become available again in doctor pickers."_s);
    EXPECT_FALSE(stored().front().fields().isActive);

    answerToggle(page, 0, true);
    // Waiting for any text is enough here, because the cancelled toggle left the snack empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 20000));
    EXPECT_EQ(snack(), u"Zafar enabled."_s);
    EXPECT_EQ(messages.count(), 1) << "the cancelled toggle did nothing";
    EXPECT_TRUE(stored().front().fields().isActive);
}

} // namespace
} // namespace tovira
