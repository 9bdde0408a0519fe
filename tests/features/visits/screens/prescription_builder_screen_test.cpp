/*
 * Drives the prescription builder from search to printing, with a local database behind it and a
 * fake printer in front. open() stores two medicines, a patient and a visit, then loads the
 * screen; a test adds lines through the form, saves with savedBy() and may print the result.
 * Adding a line copies the form's current texts into an item, and saving turns the collected items
 * into one prescription for the visit. The form, its container and the printer are shared by these
 * steps, so their order matters.
 */
#include "care_screen_fixture.h"

#include "features/doctors/providers/doctor_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/visits/providers/prescription_providers.h"
#include "features/visits/providers/visit_providers.h"
#include "features/visits/screens/prescription_builder_form.h"
#include "services/pdf/fake_print_service.h"
#include "services/pdf/print_service_provider.h"

#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class PrescriptionBuilderScreenTest : public CareScreenTest
{
protected:
    // The visit is created after the patient it belongs to, and both are handed to the screen once
    // it has loaded. Returns null if loading fails.
    PrescriptionBuilderForm *open()
    {
        // The override comes before the screen loads, so the form gets the fake printer when it
        // asks for the print service.
        container.overrideWithValue(printServiceProvider, std::shared_ptr<PrintService>(printer));
        run(container.read(medicineFormProvider)->createMedicine(stocked(u"m1"_s, u"Panadol"_s, u"500mg"_s)));
        run(container.read(medicineFormProvider)->createMedicine(medicine(u"m2"_s, u"Brufen"_s, 3)));
        owner = storedPatient();
        seen = run(
            container.read(visitRepositoryProvider)->createVisit(visit(u"v1"_s, u"p1"_s), u"clinic-a"_s));
        route(u"/patients/p1"_s, u"/patients/p1/prescription"_s);
        QObject *screen = load(u"PrescriptionBuilderScreen"_s);
        if (!screen)
            return nullptr;
        screen->setProperty("patient", QVariant::fromValue(owner));
        screen->setProperty("visit", QVariant::fromValue(seen));
        auto *form = fixture->find<PrescriptionBuilderForm>("prescriptionBuilderForm");
        (void)QTest::qWaitFor([&] { return form->results()->count() == 2; }, 20000);
        return form;
    }
    static Medicine stocked(const QString &id, const QString &name, const QString &strength)
    {
        // Builds on the shared medicine helper and replaces just the strength and unit, since the
        // lines and labels under test show the strength.
        Medicine::Fields fields = medicine(id, name, 40).fields();
        fields.strength = strength;
        fields.unit = u"tablets"_s;
        return Medicine(std::move(fields));
    }
    /// Finds the row of a medicine in the results once the search has answered.
    int rowOf(PrescriptionBuilderForm *form, const QString &id)
    {
        // Stays -1 if the medicine does not turn up within 20 seconds. The returned row is a
        // position in the current results, so it should be used before the search text changes
        // again.
        int row = -1;
        (void)QTest::qWaitFor(
            [&] {
                const auto &records = form->results()->records();
                for (qsizetype i = 0; i < records.size(); ++i)
                    if (records.at(i)->id == id)
                        row = int(i);
                return row >= 0;
            },
            20000);
        return row;
    }
    // save() returns before the work is done, and savedPrescription() stays invalid until it
    // succeeds. A refused or failed save therefore runs into the timeout and gives nullopt.
    std::optional<Prescription> savedBy(PrescriptionBuilderForm *form)
    {
        form->save();
        if (!QTest::qWaitFor([&] { return form->savedPrescription().isValid(); }, 20000))
            return std::nullopt;
        return form->savedPrescription().value<Prescription>();
    }

    // Shared with the container, so the test reads the calls recorded by the very object the form
    // prints to.
    std::shared_ptr<FakePrintService> printer = std::make_shared<FakePrintService>();
    Patient owner;
    Visit seen;
};

TEST_F(PrescriptionBuilderScreenTest, CatalogueAndCustomLinesAreBuiltFromTheFieldsAndSaved)
{
    PrescriptionBuilderForm *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(shown("appBarTitle"), u"Prescription — Amina Khan"_s);
    EXPECT_EQ(shown("rxNoLines"), u"No medicines added yet."_s);

    form->addSelectedMedicine(); // nothing chosen: nothing added
    form->setText(u"search"_s, u"   "_s);
    form->chooseCustom(); // spaces only: no custom name
    EXPECT_FALSE(form->choosing());
    EXPECT_TRUE(form->items().isEmpty());

    form->setText(u"search"_s, u"pan"_s);
    const int row = rowOf(form, u"m1"_s);
    ASSERT_GE(row, 0);
    form->selectMedicine(row);
    EXPECT_EQ(form->choiceText(), u"Selected: Panadol (500mg)"_s);
    // A catalogue medicine brings its own strength: the line must keep 500mg, not 999mg.
    form->setText(u"strength"_s, u"999mg"_s); // hidden for a catalogue medicine: ignored
    form->setText(u"frequency"_s, u" 1-1-1 "_s);
    form->setText(u"durationUnit"_s, u"weeks"_s);
    form->addSelectedMedicine();
    // Adding a line clears the search and the strength, which belong to one medicine. Frequency,
    // duration unit and the other directions stay for the next line.
    EXPECT_EQ(form->texts().value(u"search"_s), u""_s);
    EXPECT_EQ(form->texts().value(u"strength"_s), u""_s);

    form->setText(u"search"_s, u"  Zinc syrup "_s);
    EXPECT_EQ(form->customEntryTitle(), u"Add \"Zinc syrup\" as a custom medicine"_s);
    form->chooseCustom();
    EXPECT_TRUE(form->customEntryChosen());
    EXPECT_EQ(form->choiceText(), u"Custom medicine: Zinc syrup"_s);
    // A strength of spaces only is stored as no value at all, not as empty text. The empty
    // duration is left out of the line's subtitle, together with its unit.
    form->setText(u"strength"_s, u"  "_s);
    form->setText(u"duration"_s, u""_s);
    form->addSelectedMedicine();
    fixture->settle();

    ASSERT_EQ(form->items().size(), 2);
    const PrescriptionItem &catalogue = form->items().at(0);
    EXPECT_EQ(catalogue->medicineId, u"m1"_s);
    EXPECT_EQ(catalogue->medicineNameSnapshot, u"Panadol"_s);
    EXPECT_EQ(catalogue->strengthSnapshot, u"500mg"_s);
    EXPECT_EQ(catalogue->frequency, u"1-1-1"_s);
    EXPECT_EQ(catalogue->durationUnit, u"weeks"_s);
    // The form has its prescription id before anything is saved. Lines refer to it from the start,
    // and the saved prescription must carry the same id.
    EXPECT_EQ(catalogue->prescriptionId, form->prescriptionId());
    const PrescriptionItem &custom = form->items().at(1);
    EXPECT_FALSE(custom->medicineId);
    EXPECT_EQ(custom->medicineNameSnapshot, u"Zinc syrup"_s);
    EXPECT_FALSE(custom->strengthSnapshot);
    // The next line starts from the previous line's values.
    EXPECT_EQ(custom->frequency, u"1-1-1"_s);
    EXPECT_EQ(custom->durationUnit, u"weeks"_s);
    // The test never sets dosage or instructions, so these are the values the form starts with.
    EXPECT_EQ(custom->dosage, u"1 tablet"_s);
    EXPECT_EQ(custom->instructions, u"After meal"_s);

    EXPECT_EQ(shown("rxLinesHeading"), u"Prescription (2)"_s);
    EXPECT_EQ(shown("rxLineTitle0"), u"Panadol (500mg)"_s);
    // The duration of 5 is also a starting value, and joins the chosen unit as "5 weeks". The
    // second line has "weeks" too, but with no number the whole part disappears.
    EXPECT_EQ(shown("rxLineSubtitle0"), u"1 tablet • 1-1-1 • 5 weeks • Oral"_s);
    EXPECT_EQ(shown("rxLineSubtitle1"), u"1 tablet • 1-1-1 • Oral"_s);

    form->setText(u"generalInstructions"_s, u"  Rest  "_s);
    const std::optional<Prescription> saved = savedBy(form);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fields().id, form->prescriptionId());
    EXPECT_EQ(saved->fields().visitId, u"v1"_s);
    EXPECT_EQ(saved->fields().doctorId, u"user-1"_s);
    EXPECT_EQ(saved->fields().instructions, u"Rest"_s);
    EXPECT_EQ(saved->fields().items.size(), 2);
    QObject *savedDialog = fixture->find<QObject>("rxSavedDialog");
    ASSERT_NE(savedDialog, nullptr);
    // The dialog object exists whether or not it is open, so finding it proves nothing; its
    // visible property has to turn true.
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedDialog->property("visible").toBool(); }, 20000));
}

TEST_F(PrescriptionBuilderScreenTest, EmptyOrRepeatedSavesAreRefusedWithTheirTexts)
{
    PrescriptionBuilderForm *form = open();
    ASSERT_NE(form, nullptr);
    // With no lines the save is refused before the creation provider starts, so it must not be
    // loading afterwards.
    form->save();
    EXPECT_EQ(snack(), u"Add at least one medicine before saving."_s);
    EXPECT_FALSE(container.read(prescriptionCreationProvider)->isLoading());

    form->setText(u"search"_s, u"Cough syrup"_s);
    form->chooseCustom();
    form->addSelectedMedicine();
    form->removeItem(0);
    fixture->settle();
    EXPECT_EQ(shown("rxLinesHeading"), u"Prescription (0)"_s);
    EXPECT_EQ(shown("rxNoLines"), u"No medicines added yet."_s);

    // The visit already has a prescription made elsewhere: the error shows, the lines stay.
    run(container.read(prescriptionRepositoryProvider)
            ->createPrescription(prescription(u"other"_s, u"v1"_s), u"clinic-a"_s));
    // The earlier line was removed, so a new one is needed; an empty list would be refused first
    // and the clash over the visit never reached.
    form->setText(u"search"_s, u"Cough syrup"_s);
    form->chooseCustom();
    form->addSelectedMedicine();
    form->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("rxError"); }, 20000));
    EXPECT_EQ(shown("rxErrorText"), u"This visit already has a prescription."_s);
    EXPECT_EQ(form->items().size(), 1);
}

TEST_F(PrescriptionBuilderScreenTest, PrintingNamesTheChosenActiveDoctorElseTheSignedInUser)
{
    run(container.read(doctorRepositoryProvider)
            ->createDoctor(
                Doctor(
                    { .id = u"d1"_s, .fullName = u"Bilal Raza"_s, .createdAt = at(1), .updatedAt = at(1) }),
                u"clinic-a"_s));
    PrescriptionBuilderForm *form = open();
    ASSERT_NE(form, nullptr);
    // Two labels are "Not specified" and the stored doctor. Index 1 can be chosen only once the
    // doctor list has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->doctorLabels().size() == 2; }, 20000));
    form->chooseDoctor(1);
    form->setText(u"search"_s, u"Zinc"_s);
    form->chooseCustom();
    form->addSelectedMedicine();
    const std::optional<Prescription> saved = savedBy(form);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fields().doctorId, u"d1"_s);

    DialogHost *dialogs = AppServices::instance()->dialogs();
    // printSaved() opens a dialog that asks for the paper format. An empty answer stands for
    // dismissing it, and other answers are passed on as the chosen format.
    const auto printAs = [&](const QString &answer) {
        form->printSaved();
        const QVariantMap request = openDialog();
        EXPECT_EQ(request.value(u"title"_s), u"Print Prescription"_s);
        if (answer.isEmpty())
            dialogs->dismiss(request.value(u"id"_s).toInt());
        else
            dialogs->accept(request.value(u"id"_s).toInt(), answer);
        fixture->settle();
    };
    // Turns the last printed PDF into text with the external pdftotext tool, which must be
    // installed. The two dashes make it read standard input and write standard output; closing the
    // write channel marks the end of the PDF, without which the tool would keep waiting for more.
    const auto printedText = [&]() -> QString {
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, { u"-"_s, u"-"_s });
        pdftotext.write(printer->calls().constLast().pdf);
        pdftotext.closeWriteChannel();
        pdftotext.waitForFinished();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    };

    printAs(QString());
    EXPECT_TRUE(printer->calls().isEmpty());

    printAs(u"a4"_s);
    // The fake printer keeps its earlier calls, so the count grows from 1 to 2 over the test and
    // the last entry is the newest print.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer->calls().size() == 1; }, 20000));
    EXPECT_EQ(printer->calls().constLast().documentName, u"prescription-Amina Khan.pdf"_s);
    QString text = printedText();
    EXPECT_TRUE(text.contains(u"Tovira System"_s)) << text.toStdString(); // no cached clinic
    EXPECT_TRUE(text.contains(u"Bilal Raza"_s)) << text.toStdString();

    // The chosen doctor made inactive: still saved, but printing names the signed-in user.
    run(container.read(doctorRepositoryProvider)->setActive(u"d1"_s, false, u"clinic-a"_s));
    // Printing has to wait for the refreshed list, because the printed name depends on the doctors
    // still active. The saved prescription keeps d1, while the printed name falls back to Sana
    // Malik.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->doctorLabels().size() == 1; }, 20000));
    EXPECT_EQ(form->doctorIndex(), 0);
    printAs(u"thermal"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer->calls().size() == 2; }, 20000));
    text = printedText();
    EXPECT_TRUE(text.contains(u"Sana Malik"_s)) << text.toStdString();
}

} // namespace
} // namespace tovira::test
