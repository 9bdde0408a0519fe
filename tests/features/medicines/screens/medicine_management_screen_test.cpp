/*
 * Works the medicine page from the outside: records go in through the repository of clinic c1, the
 * page is loaded offscreen, its dialog and toggle are used, and results are read back from both
 * the page and the database. The first two tests need neither and check static helpers of the list
 * model. Records a page should open with are stored before openScreen(), which waits for the first
 * load. After a write, stored() gives the new rows at once, while the page's counts follow later
 * and have to be waited for.
 */
#include "clinic_screen_fixture.h"

#include "features/medicines/providers/medicine_providers.h"
#include "features/medicines/screens/medicine_management_view.h"
#include "features/snack_messages.h"
#include "support/scrolled_list.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::at;
using test::run;

// Ties the shared page helpers to the medicine repository and screen. Writes and reads both use
// clinic c1, the one storedIn() asks for; a record stored under another clinic would not be found
// by stored().
class MedicineManagementScreenTest : public test::ClinicScreenTest
{
protected:
    // Writes past the dialog, so a test can start from a record the add form does not make, such
    // as one already switched off.
    void store(const Medicine &medicine)
    {
        run(container.read(medicineRepositoryProvider)->createMedicine(medicine, u"c1"_s));
    }
    [[nodiscard]] QList<Medicine> stored()
    {
        return storedIn(medicineRepositoryProvider, &MedicineRepository::watchMedicines);
    }
    // Null means the screen did not load, so callers assert on the result before using it.
    MedicineManagementView *openScreen()
    {
        return openPage<MedicineManagementView>(u"MedicineManagementScreen"_s);
    }
};

// Low means a threshold exists and the stock is at or below it: 10 of 10 is low, 11 of 10 is not,
// and 0 without a threshold is not. The active flag plays no part, as 3 of 10 is low on a
// switched-off medicine.
TEST(MedicineListModel, LowStockIsAtOrBelowAThreshold)
{
    struct Case
    {
        qint64 stock;
        std::optional<qint64> threshold;
        bool active;
        bool low;
    };
    for (const Case &c : { Case { 10, 10, true, true }, Case { 11, 10, true, false },
             Case { 0, std::nullopt, true, false }, Case { 3, 10, false, true } }) {
        SCOPED_TRACE(c.stock);
        EXPECT_EQ(
            MedicineListModel::isLowStock(test::medicine(u"m"_s, u"X"_s, c.stock, c.threshold, c.active)),
            c.low);
    }
}

TEST(MedicineListModel, SubtitleJoinsThePresentParts)
{
    Medicine::Fields f = test::medicine(u"m"_s, u"Panadol"_s, 40).fields();
    EXPECT_EQ(MedicineListModel::subtitle(Medicine(f)), u"Stock: 40"_s);
    f.genericName = u"Paracetamol"_s;
    // An empty text counts as absent, like a missing one; otherwise a separator with nothing
    // beside it would show between the generic name and the stock.
    f.dosageForm = u""_s;
    f.unit = u"tablets"_s;
    EXPECT_EQ(MedicineListModel::subtitle(Medicine(f)), u"Paracetamol • Stock: 40 tablets"_s);
}

// Covers only the conversion in medicine(), which never refuses: unreadable stock becomes 0 and an
// unreadable threshold becomes none, while " 25 " is trimmed to 25 and -3 is kept. Refusing such
// text is the job of save(), tested next.
TEST_F(MedicineManagementScreenTest, NumbersAreReadAsTypedOrFallBack)
{
    MedicineDialogForm form;
    struct Case
    {
        QString stock;
        QString threshold;
        qint64 savedStock;
        std::optional<qint64> savedThreshold;
    };
    for (const Case &c : { Case { u" 25 "_s, u"10"_s, 25, 10 }, Case { u"abc"_s, u"x"_s, 0, std::nullopt },
             Case { u"-3"_s, u"  "_s, -3, std::nullopt }, Case { u""_s, u"2.5"_s, 0, std::nullopt } }) {
        SCOPED_TRACE(QString(c.stock + u" / "_s + c.threshold).toStdString());
        // Starting without a record makes this an add, so medicine() builds a new, active
        // medicine.
        form.start(std::nullopt);
        form.setProperty("name", u"  Panadol "_s);
        form.setProperty("strength", u"   "_s);
        form.setProperty("stock", c.stock);
        form.setProperty("threshold", c.threshold);
        const Medicine m = form.medicine();
        EXPECT_EQ(m->medicineName, u"Panadol"_s);
        // A field of spaces is saved as no value, not as an empty text.
        EXPECT_FALSE(m->strength.has_value());
        EXPECT_TRUE(m->isActive);
        EXPECT_EQ(m->stockQuantity, c.savedStock);
        EXPECT_EQ(m->lowStockThreshold, c.savedThreshold);
    }
}

// The accepted range is that of a signed 32-bit number: 2147483647 is saved, 2147483648 and
// -2147483649 are refused, and thirty digits, too long even for 64 bits, get the same message.
// Since medicine() would quietly turn "12.5" into 0, save() has to stop it first.
TEST_F(MedicineManagementScreenTest, NumbersNotStoredAsTypedAreRefusedAndTheLimitsSaved)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    MedicineDialogForm *form = page->dialog();
    struct Case
    {
        QString stock, threshold, error;
    };
    const QString stockError = u"Enter a valid stock quantity."_s;
    const QString thresholdError = u"Enter a valid low stock threshold."_s;
    for (const Case &c : { Case { u"99999999999"_s, u""_s, stockError },
             Case { u"2147483648"_s, u"5"_s, stockError }, Case { u"-2147483649"_s, u""_s, stockError },
             Case { u"123456789012345678901234567890"_s, u""_s, stockError },
             Case { u"10"_s, u"2147483648"_s, thresholdError },
             Case { u"10"_s, u" 99999999999 "_s, thresholdError },
             // A fraction would be read as no whole number: stock 0, no threshold.
             Case { u"0.001"_s, u""_s, stockError }, Case { u"1e-3"_s, u""_s, stockError },
             Case { u"12.5"_s, u""_s, stockError }, Case { u"3.0"_s, u""_s, stockError },
             Case { u"10"_s, u"2.5"_s, thresholdError }, Case { u"10"_s, u".5"_s, thresholdError } }) {
        SCOPED_TRACE(QString(c.stock + u" / "_s + c.threshold).toStdString());
        page->openAdd();
        ASSERT_TRUE(typeAndSave(
            form, { { "name", u"Panadol"_s }, { "stock", c.stock }, { "threshold", c.threshold } }));
        EXPECT_EQ(form->errorText(), c.error);
        EXPECT_TRUE(form->shown());
    }
    // Checked once after all the refused cases, as a single row here would mean that one of them
    // was written.
    EXPECT_TRUE(stored().isEmpty());

    // The dialog is still open from the last refused case and still holds the name typed there, so
    // only the two numbers are replaced. This also shows that a refusal does not block a corrected
    // save.
    ASSERT_TRUE(typeAndSave(form, { { "stock", u"2147483647"_s }, { "threshold", u"2147483647"_s } }));
    EXPECT_FALSE(form->shown());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().front()->stockQuantity, 2147483647);
    EXPECT_EQ(stored().front()->lowStockThreshold, 2147483647);
}

// The three medicines sit on either side of the rules: 10 of 10 is low, 11 of 10 is not, and 2 of
// 5 is low though disabled. So the disabled row counts as 1 under disabled and still carries the
// low stock flag.
TEST_F(MedicineManagementScreenTest, CountsCardsAndChipsFollowTheCatalogue)
{
    store(test::medicine(u"m1"_s, u"Amoxil"_s, 10, 10));
    store(test::medicine(u"m2"_s, u"Brufen"_s, 11, 10));
    store(test::medicine(u"m3"_s, u"Calpol"_s, 2, 5, false));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    expectCounts(page, 3, 2, 1);
    EXPECT_EQ(fixture->findItem("medicinesDisabled")->property("value").toString(), u"1"_s);
    const MedicineListModel *rows = page->medicines();
    EXPECT_TRUE(rows->data(rows->index(0), MedicineListModel::LowStockRole).toBool());
    EXPECT_FALSE(rows->data(rows->index(1), MedicineListModel::LowStockRole).toBool());
    EXPECT_TRUE(rows->data(rows->index(2), MedicineListModel::LowStockRole).toBool());
    EXPECT_FALSE(fixture->findItem("medicinesEmpty")->isVisible());
}

// A catalogue longer than a page opens on one page with the counts of the whole catalogue, and
// scrolling the drawn list on reaches the last medicine by name.
TEST_F(MedicineManagementScreenTest, ALongCatalogueOpensOnAPageCountsEveryMedicineAndScrollsToTheLast)
{
    // Thirty rows more than one page, so the first load cannot hold them all.
    const int medicines = int(ListPager::pageRows) + 30;
    auto repository = container.read(medicineRepositoryProvider);
    // Stored from last to first, so rows that merely kept their order of writing would fail the
    // check by name below. The number is padded to three digits to make text order match number
    // order: "Med 009" comes before "Med 010". Each index divisible by four is stored as inactive.
    for (int i = medicines - 1; i >= 0; --i) {
        run(repository->createMedicine(test::medicine(u"m%1"_s.arg(i), u"Med %1"_s.arg(i, 3, 10, QChar(u'0')),
                                           10, std::nullopt, i % 4 != 0),
            u"c1"_s));
    }
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    MedicineListModel *rows = page->medicines();
    EXPECT_EQ(rows->rowCount(), ListPager::pageRows) << "one page first, not the whole catalogue";
    // The indexes divisible by four, 0 to 128, make 33 inactive medicines. That holds for a
    // catalogue of 129 to 132 rows, so a change of page size can call for a new figure here.
    expectCounts(page, medicines, medicines - 33, 33);
    EXPECT_EQ(fixture->findItem("medicinesTotal")->property("value").toString(), QString::number(medicines));

    QObject *list = fixture->findItem("medicinesList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::scrolledOnTo(list, *rows, medicines));
    EXPECT_FALSE(rows->canFetchMore({}));
    for (int row = 0; row < medicines; ++row)
        ASSERT_EQ(rows->recordAtRow(row)->fields().id, u"m%1"_s.arg(row));
    // The total is the same as before scrolling, so it does not depend on how many rows have been
    // fetched.
    EXPECT_EQ(page->total(), medicines);
}

TEST_F(MedicineManagementScreenTest, EmptyCatalogueOffersToAddOne)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    expectEmptyPageOffersToAdd(page, u"No medicines yet. Add one to get started."_s, u"Add Medicine"_s);
}

// The error is read right after save() without waiting, so the name check must answer before
// save() returns. It appears beside the field through nameError(), not as the form's general error
// text.
TEST_F(MedicineManagementScreenTest, BlankNameIsRefusedAndNothingSaved)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openAdd();
    page->dialog()->setProperty("name", u"   "_s);
    page->dialog()->save();
    EXPECT_EQ(page->dialog()->nameError(), u"Medicine name is required"_s);
    EXPECT_TRUE(page->dialog()->shown());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(MedicineManagementScreenTest, AddSavesAndClosesWithAMessage)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openAdd();
    MedicineDialogForm *form = page->dialog();
    ASSERT_TRUE(typeAndSave(form, { { "name", u"Panadol"_s }, { "stock", u"30"_s } }));
    EXPECT_FALSE(form->shown());
    EXPECT_EQ(snack(), u"Medicine added."_s);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().front()->stockQuantity, 30);
    // The page learns of the new row through its live list, which may deliver after the save has
    // ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->total() == 1; }, 20000));
}

// Starts from a disabled medicine and types only a new name, so it shows that the untouched fields
// survive: the id, the creation time at(1) and the inactive flag stay, and only updatedAt moves,
// to at(20, 12).
TEST_F(MedicineManagementScreenTest, EditKeepsIdentityAndStampsTheUpdate)
{
    store(test::medicine(u"m1"_s, u"Amoxil"_s, 10, 5, false));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openEdit(0);
    MedicineDialogForm *form = page->dialog();
    EXPECT_EQ(form->title(), u"Edit Medicine"_s);
    EXPECT_EQ(form->property("stock").toString(), u"10"_s);
    EXPECT_EQ(form->property("threshold").toString(), u"5"_s);
    ASSERT_TRUE(typeAndSave(form, { { "name", u"Amoxil DS"_s } }));
    EXPECT_EQ(snack(), u"Medicine updated."_s);
    const Medicine saved = stored().front();
    EXPECT_EQ(saved->id, u"m1"_s);
    EXPECT_EQ(saved->medicineName, u"Amoxil DS"_s);
    EXPECT_FALSE(saved->isActive);
    EXPECT_EQ(saved->createdAt, at(1));
    EXPECT_EQ(saved->updatedAt, at(20, 12));
}

TEST_F(MedicineManagementScreenTest, SignedOutSaveShowsTheFailureAndStaysOpen)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    expectSignedOutAddFails(page, "name", u"Panadol"_s, u"You must be logged in to manage medicines."_s);
    // The failed save keeps the typed name, so the user can try again without entering it anew.
    EXPECT_EQ(page->dialog()->property("name").toString(), u"Panadol"_s);
}

TEST_F(MedicineManagementScreenTest, DisablingAsksFirstAndCancelChangesNothing)
{
    store(test::medicine(u"m1"_s, u"Amoxil"_s, 10));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);

    // Created before both toggles so that it counts across them: one message in total means the
    // cancelled one showed none.
    const test::SnackMessages messages;
    const QVariantMap request = answerToggle(page, 0, false);
    expectRequest(request, u"Disable medicine?"_s,
        u"Amoxil will no longer appear when building new prescriptions. Existing prescriptions are unaffected."_s);
    EXPECT_TRUE(stored().front()->isActive);

    answerToggle(page, 0, true);
    // The switch is written after the confirmation returns, so its message is awaited before the
    // database is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 20000));
    EXPECT_EQ(snack(), u"Amoxil disabled."_s);
    EXPECT_EQ(messages.count(), 1) << "the cancelled toggle did nothing";
    EXPECT_FALSE(stored().front()->isActive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->disabled() == 1; }, 20000));
}

} // namespace
} // namespace tovira
