/*
 * Tests the pharmacy page where one medicine is picked from the stock list and dispensed. open()
 * stores two medicines and loads the page; a test then selects a row, sets the quantity text and
 * runs dispenseSelected(). Asking for more than the stock opens a question, which
 * dispenseAnswering() accepts or dismisses while the dispensing is waiting.
 */
#include "care_screen_fixture.h"

#include "features/medicines/providers/medicine_providers.h"
#include "features/pharmacy/providers/pharmacy_providers.h"
#include "features/pharmacy/screens/pharmacy_dispense_form.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class PharmacyDispenseScreenTest : public CareScreenTest
{
protected:
    PharmacyDispenseForm *open()
    {
        auto form = container.read(medicineFormProvider);
        // Both medicines start with 5 in stock and differ in their low-stock level: m1 has 5 and
        // is marked as low, m2 has 4 and is not. m1 also has a unit, which shows in the texts.
        Medicine::Fields tablets = medicine(u"m1"_s, u"Amoxil"_s, 5, 5).fields();
        tablets.unit = u"caps"_s;
        run(form->createMedicine(Medicine(std::move(tablets))));
        run(form->createMedicine(medicine(u"m2"_s, u"Brufen"_s, 5, 4)));
        route(u"/dashboard"_s, u"/pharmacy/dispense"_s);
        if (!load(u"PharmacyDispenseScreen"_s))
            return nullptr;
        // Waits for both lists, because the tests look up rows in the one and count entries in the
        // other. The 2 has to match the number of medicines stored above.
        auto *dispenser = fixture->find<PharmacyDispenseForm>("pharmacyDispenseForm");
        (void)QTest::qWaitFor(
            [&] { return dispenser->results()->count() == 2 && !dispenser->recent()->loading(); }, 20000);
        fixture->settle();
        return dispenser;
    }
    // Finds the row by id, so the tests do not depend on the order of the list. Gives -1 when the
    // medicine is not listed.
    int rowOf(PharmacyDispenseForm *form, const QString &id)
    {
        const auto &records = form->results()->records();
        for (qsizetype i = 0; i < records.size(); ++i)
            if (records.at(i)->id == id)
                return int(i);
        return -1;
    }
    [[nodiscard]] qint64 stockOf(const QString &id)
    {
        return text(u"SELECT stock_quantity FROM medicines_table WHERE id = '"_s + id + u"'"_s).toLongLong();
    }
    /// Runs a dispensing that asks first, giving the answer to the open dialog.
    void dispenseAnswering(PharmacyDispenseForm *form, bool answer, const QString &expectedMessage)
    {
        // The task is started but not yet waited for: it stops at the question, and run() before
        // the answer would wait for a reply that nobody gives.
        auto task = form->dispenseSelected();
        const QVariantMap request = openDialog();
        EXPECT_EQ(request.value(u"title"_s), u"Stock will go negative"_s);
        EXPECT_EQ(request.value(u"message"_s), expectedMessage);
        DialogHost *dialogs = AppServices::instance()->dialogs();
        if (answer)
            dialogs->accept(request.value(u"id"_s).toInt());
        else
            dialogs->dismiss(request.value(u"id"_s).toInt());
        // Lets the dispensing finish after the answer, so the caller can check the stock right
        // away.
        run(std::move(task));
    }
};

TEST_F(PharmacyDispenseScreenTest, ListsStockWithTheLowMarkAndRefusesBadInput)
{
    PharmacyDispenseForm *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(shown("appBarTitle"), u"Pharmacy — Dispense Medicine"_s);
    EXPECT_TRUE(visible("appBarBack"));
    const auto stockLine = [this, form](const QString &id) {
        return form->results()->index(rowOf(form, id)).data(MedicineListModel::StockLineRole).toString();
    };
    EXPECT_EQ(stockLine(u"m1"_s), u"Stock: 5 caps • Low stock"_s);
    EXPECT_EQ(stockLine(u"m2"_s), u"Stock: 5"_s);
    EXPECT_TRUE(visible("pharmacyRecentEmpty"));

    // Nothing is selected yet. The missing medicine is reported, although no quantity was set
    // either.
    run(form->dispenseSelected());
    EXPECT_EQ(snack(), u"Select a medicine first."_s);
    form->selectMedicine(rowOf(form, u"m2"_s));
    EXPECT_EQ(form->selectedText(), u"Selected: Brufen (5 in stock)"_s);
    for (const QString &quantity : { u"0"_s, u"-2"_s, u"abc"_s, u""_s, u"2147483648"_s, u"99999999999"_s }) {
        // The same message is expected on each round, so the previous one must go or it would pass
        // for the new one.
        AppServices::instance()->snackBar()->clear();
        form->setQuantityText(quantity);
        run(form->dispenseSelected());
        EXPECT_EQ(snack(), u"Enter a valid quantity."_s) << quantity.toStdString();
    }
    // Six refusals later the stock is unchanged.
    EXPECT_EQ(stockOf(u"m2"_s), 5);
}

TEST_F(PharmacyDispenseScreenTest, DispensingLowersStockClearsTheFormAndHeadsTheRecentList)
{
    PharmacyDispenseForm *form = open();
    ASSERT_NE(form, nullptr);
    form->selectMedicine(rowOf(form, u"m2"_s));
    // The question comes at more than the stock, not at the same amount: 5 of 5 leaves exactly 0.
    // run() could not answer a dialog here.
    form->setQuantityText(u" 5 "_s); // all of the stock: no question
    run(form->dispenseSelected());
    EXPECT_EQ(snack(), u"Dispensed 5 × Brufen."_s);
    EXPECT_EQ(stockOf(u"m2"_s), 0);
    // A success resets the form: no selection, a quantity of "1" and an empty search.
    EXPECT_EQ(form->selectedMedicineId(), QString());
    EXPECT_EQ(form->quantityText(), u"1"_s);
    EXPECT_EQ(form->searchText(), QString());
    // The new entry reaches the recent list through the event loop, after the dispensing itself
    // has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->recent()->count() == 1; }, 20000));
    fixture->settle();
    EXPECT_EQ(shown("pharmacyRecentName0"), u"Brufen"_s);
    EXPECT_EQ(form->recent()->index(0).data(DispenseListModel::DispensedAtTextRole).toString(),
        u"20 Mar 2026, 12:00 PM"_s);
}

TEST_F(PharmacyDispenseScreenTest, MoreThanTheStockAsksFirstAndRecordsZero)
{
    PharmacyDispenseForm *form = open();
    ASSERT_NE(form, nullptr);
    form->selectMedicine(rowOf(form, u"m1"_s));
    form->setQuantityText(u"6"_s);
    // 6 is one more than the 5 in stock. Dismissing the question leaves the stock and the
    // selection as they were.
    dispenseAnswering(form, false,
        u"Only 5 caps of Amoxil are on record, but 6 is being dispensed. Stock will be recorded as 0. Continue?"_s);
    EXPECT_EQ(stockOf(u"m1"_s), 5);
    EXPECT_EQ(form->selectedMedicineId(), u"m1"_s);

    form->selectMedicine(rowOf(form, u"m2"_s));
    form->setQuantityText(u"9"_s);
    // m2 has no unit, so the message falls back to "unit(s)". Taking 9 from 5 records 0, not -4.
    dispenseAnswering(form, true,
        u"Only 5 unit(s) of Brufen are on record, but 9 is being dispensed. Stock will be recorded as 0. Continue?"_s);
    EXPECT_EQ(stockOf(u"m2"_s), 0);
}

TEST_F(PharmacyDispenseScreenTest, AFailedDispensingKeepsTheFormAndShowsTheError)
{
    PharmacyDispenseForm *form = open();
    ASSERT_NE(form, nullptr);
    form->selectMedicine(rowOf(form, u"m2"_s));
    form->setQuantityText(u"2"_s);
    // The page is already loaded and filled in, so the lost sign-in affects just the dispensing.
    signIn(std::nullopt);
    run(form->dispenseSelected());
    fixture->settle();
    EXPECT_EQ(snack(), u"You must be logged in to dispense medicine."_s);
    // The error appears in the snack bar and also on the page, and the selection and quantity are
    // kept for another try.
    EXPECT_EQ(shown("pharmacyError"), u"You must be logged in to dispense medicine."_s);
    EXPECT_EQ(form->selectedMedicineId(), u"m2"_s);
    EXPECT_EQ(form->quantityText(), u"2"_s);
}

} // namespace
} // namespace tovira::test
