/*
 * Exercises dispensing and the medicine catalogue on the fixture's local database. Each test first
 * stores its medicines, then dispenses or toggles them, and reads the outcome back through raw
 * SQL, a lookup or the first value of a watched list. A dispensing touches two tables, its own row
 * and the medicine's stock, so most dispensing tests check both sides. Write failures are planted
 * by a condition on the new row, which lets a test choose the exact step that breaks.
 */
#include "data_access_fixture.h"

#include "repositories/medicine_repository.h"
#include "repositories/pharmacy_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

const QString clinic = u"clinic-a"_s;

class PharmacyRepositoryTest : public DataAccessTest
{
protected:
    void SetUp() override
    {
        DataAccessTest::SetUp();
        medicines = std::make_shared<MedicineRepository>(database);
        pharmacy = std::make_shared<PharmacyRepository>(database);
    }
    [[nodiscard]] qint64 stockOf(const QString &id)
    {
        // The row is dereferenced unchecked, so the id must already be stored.
        return run(database->getMedicineById(id))->stockQuantity;
    }
    [[nodiscard]] QString dispenseCount() { return text(u"SELECT COUNT(*) FROM medicine_dispenses_table"_s); }

    std::shared_ptr<MedicineRepository> medicines;
    std::shared_ptr<PharmacyRepository> pharmacy;
};

// With 3 in stock and 5 dispensed, the row keeps the full 5 while the stock becomes 0 rather than
// -2.
TEST_F(PharmacyRepositoryTest, DispensingMoreThanTheStockStoresItAllAndStopsTheStockAtZero)
{
    run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 3), clinic));
    run(pharmacy->dispenseMedicine(dispense(u"d1"_s, u"m1"_s, 5), clinic));
    EXPECT_EQ(stockOf(u"m1"_s), 0);
    EXPECT_EQ(text(u"SELECT quantity_dispensed FROM medicine_dispenses_table WHERE id = 'd1'"_s), u"5"_s);
    EXPECT_EQ(text(u"SELECT local_op FROM medicine_dispenses_table WHERE id = 'd1'"_s), u"insert"_s);
    // In Qt a null QString equals an empty one, so this holds for either form of "no name".
    EXPECT_EQ(text(u"SELECT dispensed_by FROM medicine_dispenses_table WHERE id = 'd1'"_s), QString());
}

// The single call reports the unknown medicine, while the batch passes over d2 and carries on. The
// stock goes 10 - 4 - 3 = 3, and only d3 and d4 leave rows, hence the count of 2.
TEST_F(PharmacyRepositoryTest, UnknownMedicineFailsAloneAndIsSkippedInABatch)
{
    run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 10), clinic));
    EXPECT_EQ(failureOf(pharmacy->dispenseMedicine(dispense(u"d1"_s, u"gone"_s, 1), clinic)),
        u"Medicine not found."_s);
    run(pharmacy->dispenseMany(
        { dispense(u"d2"_s, u"gone"_s, 1), dispense(u"d3"_s, u"m1"_s, 4), dispense(u"d4"_s, u"m1"_s, 3) },
        clinic));
    // Both lines of the same medicine count: each reads the stock the previous one left.
    EXPECT_EQ(stockOf(u"m1"_s), 3);
    EXPECT_EQ(dispenseCount(), u"2"_s);
}

TEST_F(PharmacyRepositoryTest, DispenseAndItsStockChangeRollBackTogether)
{
    run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 10), clinic));
    // Dispensing 4 out of 10 would write a stock of 6, so this condition hits exactly the stock
    // update of d1. The dispense row must then be absent too, or the records would show medicine
    // leaving without the stock falling.
    failWrites(u"medicines_table"_s, u"NEW.stock_quantity = 6"_s, u"UPDATE"_s);
    EXPECT_TRUE(failureOf(pharmacy->dispenseMedicine(dispense(u"d1"_s, u"m1"_s, 4), clinic))
                    .contains(u"disk is full"_s));
    EXPECT_EQ(stockOf(u"m1"_s), 10);
    EXPECT_EQ(dispenseCount(), u"0"_s);
}

// Each line of a batch stands on its own: d1 is kept (10 - 2 = 8) although d2 fails. Had the batch
// gone on to d3, m2 would hold 5 instead of 10.
TEST_F(PharmacyRepositoryTest, BatchStopsAtAFailureAndKeepsTheDispensingsBeforeIt)
{
    run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 10), clinic));
    run(medicines->createMedicine(medicine(u"m2"_s, u"Brufen"_s, 10), clinic));
    failWrites(u"medicine_dispenses_table"_s, u"NEW.id = 'd2'"_s);
    EXPECT_TRUE(failureOf(
        pharmacy->dispenseMany(
            { dispense(u"d1"_s, u"m1"_s, 2), dispense(u"d2"_s, u"m2"_s, 2), dispense(u"d3"_s, u"m2"_s, 5) },
            clinic))
                    .contains(u"disk is full"_s));
    EXPECT_EQ(stockOf(u"m1"_s), 8);
    EXPECT_EQ(stockOf(u"m2"_s), 10);
    EXPECT_EQ(text(u"SELECT group_concat(id) FROM medicine_dispenses_table"_s), u"d1"_s);
}

TEST_F(PharmacyRepositoryTest, RecentListHoldsTheFiftyNewestOfTheClinic)
{
    run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 1000), clinic));
    for (int i = 0; i < 52; ++i) {
        MedicineDispense::Fields f = dispense(u"d%1"_s.arg(i), u"m1"_s, 1).fields();
        // Times one minute apart make the newest-first order unambiguous: of d0 to d51, the list
        // drops d0 and d1 and starts with d51.
        f.dispensedAt = at(1).addSecs(i * 60);
        run(pharmacy->dispenseMedicine(MedicineDispense(f), clinic));
    }
    const QList<MedicineDispense> recent = run(pharmacy->watchRecentDispenses(clinic).first());
    ASSERT_EQ(recent.size(), 50);
    EXPECT_EQ(recent.first()->id, u"d51"_s);
    EXPECT_TRUE(run(pharmacy->watchRecentDispenses(u"clinic-b"_s).first()).isEmpty());
}

// m1 holds 2 against a low-stock level of 5, and m2 holds 50 against 10. m3 has nothing in stock
// but keeps the default level, and it does not appear as low.
TEST_F(PharmacyRepositoryTest, CatalogueListsSearchAndLowStock)
{
    run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 2, 5), clinic));
    run(medicines->createMedicine(medicine(u"m2"_s, u"Augmentin"_s, 50, 10), clinic));
    run(medicines->createMedicine(medicine(u"m3"_s, u"Paracetamol Syrup"_s, 0), clinic));
    run(medicines->setActive(u"m1"_s, false, clinic));
    // An id that is not stored must neither fail nor add a row: the catalogue below still has
    // three.
    run(medicines->setActive(u"not-stored"_s, false, clinic));

    const QList<Medicine> all = run(medicines->watchMedicines(clinic).first());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.first()->medicineName, u"Augmentin"_s);
    // The inactive one stays in the catalogue but leaves the search and the low-stock list.
    const QList<Medicine> search = run(medicines->watchMedicineSearch(clinic, u" pa "_s).first());
    // The search text is trimmed and matched without regard to case. Both Panadol and Paracetamol
    // Syrup contain "pa", but Panadol is inactive at this point.
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search.first()->id, u"m3"_s);
    EXPECT_TRUE(run(medicines->watchLowStockMedicines(clinic).first()).isEmpty());
    run(medicines->setActive(u"m1"_s, true, clinic));
    const QList<Medicine> low = run(medicines->watchLowStockMedicines(clinic).first());
    ASSERT_EQ(low.size(), 1);
    EXPECT_EQ(low.first()->id, u"m1"_s);
}

} // namespace
} // namespace tovira::test
