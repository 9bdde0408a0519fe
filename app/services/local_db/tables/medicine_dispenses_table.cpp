/*
 * Implements the medicine dispense row, its companion and its table description by passing
 * MedicineDispensesTableColumns::declared to shared helpers. The same tuple drives reading,
 * comparing, hashing and printing, so these cannot disagree about which columns exist.
 */
#include "services/local_db/tables/medicine_dispenses_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &MedicineDispensesTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString MedicineDispensesTableData::toString() const
{
    return rowText(*this, MedicineDispensesTableColumns::declared, u"MedicineDispensesTableData");
}

bool operator==(const MedicineDispensesTableData &a, const MedicineDispensesTableData &b)
{
    return sameRow(a, b, MedicineDispensesTableColumns::declared);
}

size_t qHash(const MedicineDispensesTableData &row, size_t seed)
{
    return hashRow(row, MedicineDispensesTableColumns::declared, seed);
}

MedicineDispensesTableCompanion MedicineDispensesTableCompanion::insert(Required required)
{
    // The required values are taken by value and moved on, so their strings need not be copied a
    // second time.
    return insertOf<MedicineDispensesTableCompanion>(
        std::move(required), MedicineDispensesTableColumns::declared);
}

ColumnValues MedicineDispensesTableCompanion::toColumns() const
{
    // specs() is built from the same tuple that is passed beside it, so both list the columns in
    // one order.
    return presentColumns(
        *this, MedicineDispensesTableColumns::declared, MedicineDispensesTableColumns::specs());
}

QString MedicineDispensesTableCompanion::toString() const
{
    return changesText(*this, MedicineDispensesTableColumns::declared, u"MedicineDispensesTableCompanion");
}

bool operator==(const MedicineDispensesTableCompanion &a, const MedicineDispensesTableCompanion &b)
{
    // Compares the column values of the two companions, not their slots one by one. qHash() below
    // starts from toColumns() too, which keeps equality and hash in step.
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const MedicineDispensesTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

MedicineDispensesTableDescription::MedicineDispensesTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"medicine_dispenses_table"_s, { u"id"_s }, std::move(alias))
{
}

MedicineDispensesTableData MedicineDispensesTableDescription::fromValues(const SqlValue *values) const
{
    // Expects 11 values, one per declared column; the pointer itself gives no count to check
    // against.
    return rowFromValues<MedicineDispensesTableData>(
        values, MedicineDispensesTableColumns::declared, MedicineDispensesTableColumns::specs());
}

} // namespace tovira
