/*
 * Checks the patient profile page: its header, visit cards, lab report tiles and the printing of
 * prescriptions. SetUp() replaces the print service with a fake, stores the owner and routes to
 * the profile; the tests store their records before opening the screen, then read items by names
 * that carry the card's index. pulled() writes a patient row into the database as a
 * synchronisation would, and an open page has to follow it. Printing runs from the view through a
 * dialog to the fake, whose recorded calls are then read.
 */
#include "patient_record_screen_fixture.h"

#include "features/doctors/providers/doctor_providers.h"
#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/patients/screens/patient_profile_view.h"
#include "services/local_db/app_database.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/local_row_records.h"
#include "services/pdf/fake_print_service.h"
#include "services/pdf/print_service_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class PatientProfileScreenTest : public PatientRecordScreenTest
{
protected:
    void SetUp() override
    {
        PatientRecordScreenTest::SetUp();
        // Replaced before a page is opened, so that nothing prints for real; the test keeps the
        // same object to read its calls.
        container.overrideWithValue(printServiceProvider, std::shared_ptr<PrintService>(printer));
        owner = stored(u"p1"_s, u"0300"_s, u"Amina Khan"_s);
        routeTo(u"/patients/search"_s, u"/patients/p1"_s);
    }
    PatientProfileView *view() const { return fixture->find<PatientProfileView>("patientProfileView"); }
    /// The chips the header draws, in order.
    QStringList chips() const
    {
        QStringList texts;
        // Stops at the first index with no item, so the chips must be numbered without gaps; a
        // hidden chip is skipped without ending the count.
        for (int i = 0; auto *chip = item(("profileChip" + std::to_string(i)).c_str()); ++i) {
            if (chip->isVisible())
                texts.append(chip->property("text").toString());
        }
        return texts;
    }
    QString shownAt(const std::string &name) const { return shown(name.c_str()); }
    bool visibleAt(const std::string &name) const { return visible(name.c_str()); }

    /// Stores the patient as a pull does: every column, the backend's number included, nothing pending.
    void pulled(const Patient &patient)
    {
        const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
        run(database->upsertRow(database->patientsTable(), local_rows::toRow(patient, clinic())));
    }

    std::shared_ptr<FakePrintService> printer = std::make_shared<FakePrintService>();
    Patient owner;
};

TEST_F(PatientProfileScreenTest, HeaderShowsOnlyTheDetailsTheStoredPatientHas)
{
    // Stored with no number yet and no details; the route hands an older record of it.
    Patient::Fields bare = owner.fields();
    bare.cnic = u""_s;
    pulled(Patient(bare));
    // Name and allergies differ from the stored row, so the title and the banner tell which of the
    // two records the header shows.
    Patient::Fields older = bare;
    older.fullName = u"Amina"_s;
    older.allergies = u"Dust"_s;
    // Starts before the page does, so messages raised while it loads are caught too; none are
    // expected.
    MessageCollector messages;
    // handOver() rather than open(), because the next two checks need the moment before the stored
    // patient has been read.
    ASSERT_NE(handOver(u"PatientProfileScreen"_s, Patient(older)), nullptr);
    // Until the stored patient is read, the header shows the record handed over.
    EXPECT_EQ(shown("appBarTitle"), u"Amina"_s);
    EXPECT_EQ(shown("profileAllergies"), u"Allergies: Dust"_s);

    // Then the stored one, whose details are all the header shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("appBarTitle") == u"Amina Khan"_s; }, 20000))
        << shown("appBarTitle").toStdString();
    EXPECT_EQ(shown("profileInitial"), u"A"_s);
    // With no patient number the separator still stands in front of the mobile.
    EXPECT_EQ(shown("profileSubtitle"), u" • 0300"_s);
    EXPECT_FALSE(visible("profileChips"));
    EXPECT_EQ(chips(), QStringList());
    EXPECT_FALSE(visible("profileAllergiesBanner"));
    EXPECT_EQ(waitShown("labReportsEmpty"), u"No lab reports for this patient yet."_s);
    EXPECT_EQ(waitShown("emptyStateMessage"), u"No visits recorded yet."_s);
    EXPECT_EQ(messages.messages(), QStringList());

    // A synchronisation brings the number and the details while the page is open.
    Patient::Fields full = bare;
    full.patientNumber = u"P-0042"_s;
    full.age = 34;
    full.gender = u"Female"_s;
    full.bloodGroup = u"B+"_s;
    full.cnic = u"35202-1234567-1"_s;
    full.allergies = u"Penicillin"_s;
    // A lower-case first letter, so the initial A checked below shows that it is put in upper
    // case.
    full.fullName = u"amina Khan"_s;
    // Nothing is reloaded by hand: the open page has to notice the new row itself.
    pulled(Patient(full));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("profileSubtitle") == u"P-0042 • 0300"_s; }, 20000))
        << shown("profileSubtitle").toStdString();
    EXPECT_EQ(shown("profileInitial"), u"A"_s);
    EXPECT_EQ(chips(), QStringList({ u"34 yrs"_s, u"Female"_s, u"B+"_s, u"CNIC: 35202-1234567-1"_s }));
    EXPECT_TRUE(visible("profileAllergiesBanner"));
    EXPECT_EQ(shown("profileAllergies"), u"Allergies: Penicillin"_s);

    // The ways on carry the stored patient along; every role sees "New Visit".
    EXPECT_TRUE(visible("profileNewVisit"));
    view()->openHistory();
    EXPECT_EQ(router->location(), u"/patients/p1/history"_s);
    // The number came with the synchronisation, so the record passed on is the stored one and not
    // the one the route was given.
    EXPECT_EQ(router->current().extra.value<Patient>()->patientNumber, u"P-0042"_s);
}

TEST_F(PatientProfileScreenTest, VisitCardsShowTheirDetailsAndOnlyPrescriptionsWithLinesOfferActions)
{
    // Stored as 8, 5 and 12 March; newest first makes card 0 the 12th, card 1 the 8th and card 2
    // the 5th.
    storedVisit({ .id = u"old"_s, .visitDate = at(8) });
    storedVisit({ .id = u"rx"_s,
        .visitDate = DateTime::fromLocal(QDate(2026, 3, 5), QTime(10, 0)),
        .chiefComplaint = u"Fever"_s,
        .diagnosis = u"Viral fever"_s,
        .bloodPressure = u"120/80"_s,
        .pulse = u""_s,
        .temperature = u"101 F"_s,
        .followUpDate = at(25) });
    storedVisit({ .id = u"empty"_s, .visitDate = at(12), .chiefComplaint = u""_s });
    storedPrescription(u"rx1"_s, u"rx"_s,
        { medicineLine(u"l1"_s, u"rx1"_s, u"Panadol"_s, u"1 tablet"_s, std::nullopt, u"5"_s),
            medicineLine(u"l2"_s, u"rx1"_s, u"Zinc"_s, std::nullopt, u""_s, std::nullopt) });
    storedPrescription(u"rx2"_s, u"empty"_s, {});
    ASSERT_NE(open(u"PatientProfileScreen"_s, owner), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("visitCard2"); }, 20000));
    fixture->settle();

    // Newest first: 12 March (a prescription without lines), 8 March (none), 5 March.
    EXPECT_EQ(shown("visitDate0"), u"12-Mar-2026"_s);
    EXPECT_FALSE(visible("visitComplaint0"));
    EXPECT_FALSE(visible("visitFollowUp0"));
    // Card 0 has a prescription with no lines and card 1 has none at all: both must look alike.
    for (const std::string card : { "0", "1" }) {
        SCOPED_TRACE(card);
        EXPECT_FALSE(visibleAt("medicinesGiven" + card));
        EXPECT_FALSE(visibleAt("visitDispense" + card));
        EXPECT_FALSE(visibleAt("visitPrint" + card));
    }
    // The two dates are written differently: the visit's as 05-Mar-2026 with a padded day, the
    // follow-up's as 25/3/2026 with an unpadded month.
    EXPECT_EQ(shown("visitDate2"), u"05-Mar-2026"_s);
    EXPECT_EQ(shown("visitFollowUp2"), u"Follow-up: 25/3/2026"_s);
    EXPECT_EQ(shown("visitComplaint2"), u"Fever"_s);
    EXPECT_EQ(shown("visitDiagnosis2"), u"Diagnosis: Viral fever"_s);
    EXPECT_EQ(shown("visitVital2_0"), u"BP: 120/80"_s);
    // Vitals without a value take no index: the temperature follows the blood pressure directly,
    // and there is no index 2.
    EXPECT_EQ(shown("visitVital2_1"), u"Temp: 101 F"_s);
    EXPECT_FALSE(visible("visitVital2_2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("medicinesGiven2"); }, 20000));
    // Missing parts are left out together with their separator, and with no part left the brackets
    // go too.
    EXPECT_EQ(shown("medicineLine2_0"), u"• Panadol (1 tablet · 5)"_s);
    EXPECT_EQ(shown("medicineLine2_1"), u"• Zinc"_s);
    EXPECT_TRUE(visible("visitPrint2"));

    press("visitDispense2");
    auto *dialog = fixture->find<QObject>("dispensePrescriptionDialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog must get the prescription of the card that was pressed, rx1, and not rx2 of the
    // other visit.
    EXPECT_EQ(dialog->property("prescription").value<Prescription>()->id, u"rx1"_s);
}

TEST_F(PatientProfileScreenTest, ALongTimelineMakesOnlyTheCardsOnScreenAndReachesEveryVisitInOrder)
{
    // The visits are numbered from the oldest, so card n shows visit 59 - n: card 0 is Visit 59
    // and card 58 is Visit 1.
    constexpr int visits = 60;
    storedVisits(visits);
    ASSERT_NE(open(u"PatientProfileScreen"_s, owner), nullptr);
    ASSERT_EQ(waitShown("visitComplaint0"), u"Visit 59"_s);
    EXPECT_LT(madeCards(u"visitCard"_s), visits / 2);
    EXPECT_EQ(view()->visits()->count(), visits);

    // The newest first down to the oldest, which shows last.
    EXPECT_EQ(scrolledToEnd("patientProfileBody", "visitComplaint59"), u"Visit 0"_s);
    EXPECT_EQ(waitShown("visitComplaint58"), u"Visit 1"_s); // the next card may be made a turn later
    EXPECT_LT(madeCards(u"visitCard"_s), visits / 2);
}

TEST_F(PatientProfileScreenTest, ALabReportOffersItsFileOnlyOnceItIsStored)
{
    auto reports = container.read(labReportRepositoryProvider);
    LabReport::Fields waiting = labReport(u"r1"_s, u"p1"_s, u"scan.pdf"_s).fields();
    waiting.summary = u""_s;
    // The bytes are handed over but no file path is set, which leaves this report waiting for its
    // upload.
    run(reports->createReport(LabReport(waiting), clinic(), QByteArray("%PDF")));
    LabReport::Fields uploaded = labReport(u"r2"_s, u"p1"_s, u"cbc.pdf"_s).fields();
    uploaded.reportType = u"CBC"_s;
    uploaded.summary = u"Normal"_s;
    uploaded.createdAt = at(11);
    run(reports->createReport(LabReport(uploaded), clinic(), std::nullopt));
    SqlConnection *connection = run(container.read(appDatabaseProvider)->openedConnection());
    // Gives r2 a stored path, as after an upload; the tile's view button depends on it. Done
    // before the page opens, so the first read finds it.
    connection->execute(u"UPDATE lab_reports_table SET file_path = 'clinic-a/p1/cbc.pdf' WHERE id = 'r2'"_s);

    ASSERT_NE(open(u"PatientProfileScreen"_s, owner), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("labTile1"); }, 20000));
    fixture->settle();
    EXPECT_EQ(shown("labTileTitle0"), u"CBC"_s);
    EXPECT_EQ(shown("labTileSummary0"), u"Normal"_s);
    EXPECT_TRUE(visible("labTileView0"));
    EXPECT_EQ(shown("labTileTitle1"), u"Blood Test"_s);
    EXPECT_EQ(shown("labTileSummary1"), u"No summary"_s);
    EXPECT_FALSE(visible("labTileView1")); // still waiting to be uploaded
    EXPECT_FALSE(visible("labReportsEmpty"));
}

TEST_F(PatientProfileScreenTest, ReprintingNamesThePrescriptionsOwnDoctorElseTheSignedInUser)
{
    auto doctors = container.read(doctorRepositoryProvider);
    run(doctors->createDoctor(
        Doctor({ .id = u"d1"_s, .fullName = u"Bilal Raza"_s, .createdAt = at(1), .updatedAt = at(1) }),
        clinic()));
    run(doctors->setActive(u"d1"_s, false, clinic())); // left the clinic since: still the prescriber
    const auto prescribedBy = [&](const QString &visitId, std::optional<QString> doctorId) {
        // The visit names doctor d1 in each case and only the prescription's own doctor varies, so
        // a print that took the visit's doctor would fail the second and third cases.
        storedVisit({ .id = visitId, .doctorId = u"d1"_s, .visitDate = at(10) });
        const QString id = u"rx-"_s + visitId;
        return storedPrescription(id, visitId,
            { medicineLine(id + u"-1"_s, id, u"Panadol"_s, u"1 tablet"_s, u"1-0-1"_s, u"5"_s) },
            std::move(doctorId));
    };
    struct Case
    {
        const char *what;
        Prescription prescription;
        bool signedIn;
        // What the dialog is answered with: the paper to print on, a4 or thermal.
        QString answer;
        QString doctorLine;
    };
    // Building the table also stores the visits and prescriptions, which therefore exist before
    // the page opens.
    const Case cases[] = {
        { "its own doctor, inactive", prescribedBy(u"v1"_s, u"d1"_s), true, u"a4"_s, u"Dr. Bilal Raza"_s },
        // A doctor's own account id: not a listed doctor.
        { "no listed doctor", prescribedBy(u"v2"_s, u"user-9"_s), true, u"thermal"_s, u"Dr. Sana Malik"_s },
        { "nobody signed in", prescribedBy(u"v3"_s, std::nullopt), false, u"a4"_s, QString() },
    };
    ASSERT_NE(open(u"PatientProfileScreen"_s, owner), nullptr);
    DialogHost *dialogs = AppServices::instance()->dialogs();

    // Dismissing the choice prints nothing.
    view()->printPrescription(QVariant::fromValue(cases[0].prescription));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->current().isEmpty(); }, 20000));
    EXPECT_EQ(dialogs->current().value(u"title"_s), u"Print Prescription"_s);
    dialogs->dismiss(dialogs->current().value(u"id"_s).toInt());
    fixture->settle();
    EXPECT_TRUE(printer->calls().isEmpty());

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fake keeps the calls of earlier turns, so the wait looks for one more than before.
        const qsizetype before = printer->calls().size();
        // Set before printing starts, since the signed-in user is the fallback for the doctor's
        // line; with neither, the line is left out.
        signIn(c.signedIn ? std::optional<UserProfile>(receptionist()) : std::nullopt);
        view()->printPrescription(QVariant::fromValue(c.prescription));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->current().isEmpty(); }, 20000));
        dialogs->accept(dialogs->current().value(u"id"_s).toInt(), c.answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer->calls().size() == before + 1; }, 20000));
        EXPECT_EQ(printer->calls().constLast().documentName, u"prescription-Amina Khan.pdf"_s);
        const QString text = textOf(printer->calls().constLast().pdf);
        EXPECT_TRUE(text.contains(u"Tovira System"_s)) << text.toStdString(); // no cached clinic
        // Checked apart, because every text contains the empty string and contains() would pass
        // whatever was printed.
        if (c.doctorLine.isEmpty())
            EXPECT_FALSE(text.contains(u"Dr. "_s)) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(c.doctorLine)) << text.toStdString();
    }
}

} // namespace
} // namespace tovira::test
