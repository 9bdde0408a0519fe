/*
 * Drives the dialog that dispenses a prescription, from its QML down to the database tables.
 * open() stores three medicines, shows the dialog for the given lines and hands back the form
 * behind it once the stock is known. The tests then set quantities by line id, run dispenseLines()
 * and check the snack bar, the done signal and the stock that is left.
 */
#include "care_screen_fixture.h"

#include "features/medicines/providers/medicine_providers.h"
#include "features/pharmacy/providers/pharmacy_providers.h"
#include "features/pharmacy/screens/dispense_prescription_form.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

// With the default frequency the suggested quantity is 10: two doses a day ("1-0-1") over 5 days.
// A line without a medicine id is a free-text line.
PrescriptionItem rxLine(const QString &id, std::optional<QString> medicineId, const QString &name,
    const QString &frequency = u"1-0-1"_s)
{
    return PrescriptionItem({ .id = id,
        .prescriptionId = u"rx1"_s,
        .medicineId = std::move(medicineId),
        .medicineNameSnapshot = name,
        .frequency = frequency,
        .duration = u"5"_s,
        .durationUnit = u"days"_s,
        .createdAt = at(10) });
}

class DispensePrescriptionDialogTest : public CareScreenTest
{
protected:
    DispensePrescriptionForm *open(const QList<PrescriptionItem> &lines)
    {
        // The medicines are stored before the dialog looks them up. m1 has a unit and a stock of
        // 6, less than the suggested 10; the other two hold 50 and no unit.
        auto form = container.read(medicineFormProvider);
        Medicine::Fields tablets = medicine(u"m1"_s, u"Panadol"_s, 6).fields();
        tablets.unit = u"tablets"_s;
        run(form->createMedicine(Medicine(std::move(tablets))));
        run(form->createMedicine(medicine(u"m2"_s, u"Brufen"_s, 50)));
        run(form->createMedicine(medicine(u"m3"_s, u"Calpol"_s, 50)));
        const Prescription rx = prescription(u"rx1"_s, u"v1"_s, lines);
        if (!fixture->load(u"DispensePrescriptionDialog { objectName: \"screenUnderTest\" }"_s))
            return nullptr;
        QObject *dialog = fixture->find<QObject>("screenUnderTest");
        dialog->setProperty("prescription", QVariant::fromValue(rx));
        QMetaObject::invokeMethod(dialog, "open");
        auto *dispenser = dialog->findChild<DispensePrescriptionForm *>(u"dispensePrescriptionForm"_s);
        (void)QTest::qWaitFor(
            [&] {
                // A row reads "Not in catalog" while its medicine is not found. The first linked
                // line must therefore name a stored medicine, or the wait runs its full 20
                // seconds. Free-text lines give no rows, which ends it too.
                const QVariantList rows = dispenser->rows();
                return rows.isEmpty()
                    || !rows.constFirst().toMap().value(u"status"_s).toString().startsWith(u"Not"_s);
            },
            20000);
        fixture->settle();
        return dispenser;
    }
    [[nodiscard]] qint64 stockOf(const QString &id)
    {
        return text(u"SELECT stock_quantity FROM medicines_table WHERE id = '"_s + id + u"'"_s).toLongLong();
    }
};

TEST_F(DispensePrescriptionDialogTest, FreeTextLinesOnlyOfferNoRowsAndOnlyCancel)
{
    // A missing id and an empty one both count as free text, hence the 2 in the message below.
    DispensePrescriptionForm *form
        = open({ rxLine(u"l1"_s, std::nullopt, u"Zinc"_s), rxLine(u"l2"_s, u""_s, u"Honey"_s) });
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_TRUE(form->rows().isEmpty());
    EXPECT_TRUE(shown("dispenseIntro").startsWith(u"None of this prescription's lines are linked"_s));
    EXPECT_EQ(shown("dispenseFreeText"), u"2 free-text line(s) skipped — not in the medicine catalog."_s);
    EXPECT_FALSE(visible("dispenseAll"));
    EXPECT_TRUE(visible("dispenseCancel"));
}

TEST_F(DispensePrescriptionDialogTest, RowsShowStockAndDispenseThePositiveQuantities)
{
    // l3 is free text and gets no row, so l1, l2, l4 and l5 become rows 0 to 3. No stored medicine
    // has the id "gone".
    DispensePrescriptionForm *form = open({ rxLine(u"l1"_s, u"m1"_s, u"Panadol"_s),
        rxLine(u"l2"_s, u"m2"_s, u"Brufen"_s, u"1"_s), rxLine(u"l3"_s, std::nullopt, u"Zinc"_s),
        rxLine(u"l4"_s, u"m3"_s, u"Calpol"_s), rxLine(u"l5"_s, u"gone"_s, u"Old stock"_s) });
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    ASSERT_EQ(form->rows().size(), 4);
    EXPECT_EQ(shown("dispenseRowQty0"), u"10"_s);
    // The suggested 10 exceeds the 6 in stock, so the row warns of the drop to 0. Row 1 suggests 1
    // × 5 = 5 out of 50 and carries no warning.
    EXPECT_EQ(shown("dispenseRowStatus0"), u"In stock: 6 tablets  — will drop to 0"_s);
    EXPECT_EQ(shown("dispenseRowStatus1"), u"In stock: 50"_s);
    EXPECT_EQ(shown("dispenseRowStatus3"), u"Not in catalog"_s);
    EXPECT_EQ(shown("dispenseFreeText"), u"1 free-text line(s) skipped — not in the medicine catalog."_s);

    // With each row at 0 there is nothing to dispense, and the form refuses. l4 and l5 stay at 0
    // for the second attempt.
    for (const char *field : { "l1", "l2", "l4", "l5" })
        form->setQuantity(QString::fromLatin1(field), u"0"_s);
    EXPECT_FALSE(run(form->dispenseLines()));
    EXPECT_EQ(snack(), u"Set a quantity above 0 for at least one medicine."_s);

    // Without this the earlier refusal could be read as the answer to the next attempt.
    AppServices::instance()->snackBar()->clear();
    form->setQuantity(u"l1"_s, u"10"_s);
    // The spaces are trimmed, so 4 of the 50 are taken and 46 remain.
    form->setQuantity(u"l2"_s, u" 4 "_s);
    QSignalSpy done(form, &DispensePrescriptionForm::done);
    EXPECT_TRUE(run(form->dispenseLines()));
    EXPECT_EQ(done.count(), 1);
    // Counts l1 and l2; the rows left at 0 are passed over without an error.
    EXPECT_EQ(snack(), u"2 medicine(s) dispensed — stock updated."_s);
    EXPECT_EQ(stockOf(u"m1"_s), 0); // never below 0
    EXPECT_EQ(stockOf(u"m2"_s), 46);
    EXPECT_EQ(stockOf(u"m3"_s), 50);
    // The dispensing record points back to the prescription line it came from.
    EXPECT_EQ(text(u"SELECT prescription_item_id FROM medicine_dispenses_table WHERE medicine_id = 'm2'"_s),
        u"l2"_s);
}

TEST_F(DispensePrescriptionDialogTest, AQuantityPastTheBackendColumnStopsTheWholeDispensing)
{
    DispensePrescriptionForm *form
        = open({ rxLine(u"l1"_s, u"m1"_s, u"Panadol"_s), rxLine(u"l2"_s, u"m2"_s, u"Brufen"_s, u"1"_s) });
    ASSERT_NE(form, nullptr);
    form->setQuantity(u"l1"_s, u"2"_s);
    // Too large for a 32-bit integer. It has to be refused, not taken for 0 and skipped like an
    // empty row.
    form->setQuantity(u"l2"_s, u"99999999999"_s);
    QSignalSpy done(form, &DispensePrescriptionForm::done);
    EXPECT_FALSE(run(form->dispenseLines()));
    EXPECT_EQ(snack(), u"Enter a valid quantity."_s);
    EXPECT_EQ(done.count(), 0);
    // l1 comes first and its 2 is valid, yet its stock is untouched: one bad quantity keeps the
    // other lines from being written as well.
    EXPECT_EQ(stockOf(u"m1"_s), 6);
    EXPECT_EQ(stockOf(u"m2"_s), 50);
    EXPECT_EQ(text(u"SELECT count(*) FROM medicine_dispenses_table"_s), u"0"_s);
}

TEST_F(DispensePrescriptionDialogTest, AFailedDispensingKeepsTheDialogWithTheError)
{
    DispensePrescriptionForm *form = open({ rxLine(u"l1"_s, u"m2"_s, u"Brufen"_s) });
    ASSERT_NE(form, nullptr);
    // Signing out after open() lets the medicines and the dialog load normally, so that the
    // dispensing itself is what fails.
    signIn(std::nullopt);
    QSignalSpy done(form, &DispensePrescriptionForm::done);
    EXPECT_FALSE(run(form->dispenseLines()));
    fixture->settle();
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(shown("dispenseError"), u"You must be logged in to dispense medicine."_s);
    // The suggested 10 is still there, so the user can try again without typing it anew.
    EXPECT_EQ(form->quantity(u"l1"_s), u"10"_s);
}

} // namespace
} // namespace tovira::test
