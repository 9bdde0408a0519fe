/*
 * Feeds the column tuple `declared` to the shared row and companion helpers, so these functions
 * pass the tuple on instead of naming fields. Reading goes from raw values through fromValues to a
 * row; writing goes from insert, through the slots a caller sets, to toColumns. Text, equality and
 * hashing are given the same tuple, so the header is the place where a column is added.
 */
#include "services/local_db/tables/prescription_items_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// Built on the first call and kept until the program ends, so a caller may hold the reference. C++
// guarantees that a local static is initialised once even when threads race here.
const std::vector<ColumnSpec> &PrescriptionItemsTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString PrescriptionItemsTableData::toString() const
{
    return rowText(*this, PrescriptionItemsTableColumns::declared, u"PrescriptionItemsTableData");
}

bool operator==(const PrescriptionItemsTableData &a, const PrescriptionItemsTableData &b)
{
    return sameRow(a, b, PrescriptionItemsTableColumns::declared);
}

size_t qHash(const PrescriptionItemsTableData &row, size_t seed)
{
    return hashRow(row, PrescriptionItemsTableColumns::declared, seed);
}

PrescriptionItemsTableCompanion PrescriptionItemsTableCompanion::insert(Required required)
{
    return insertOf<PrescriptionItemsTableCompanion>(
        std::move(required), PrescriptionItemsTableColumns::declared);
}

ColumnValues PrescriptionItemsTableCompanion::toColumns() const
{
    return presentColumns(
        *this, PrescriptionItemsTableColumns::declared, PrescriptionItemsTableColumns::specs());
}

QString PrescriptionItemsTableCompanion::toString() const
{
    return changesText(*this, PrescriptionItemsTableColumns::declared, u"PrescriptionItemsTableCompanion");
}

// Compares the column values the two would write rather than the slots themselves. qHash below
// starts from toColumns as well; keep both on that one source, or equal companions could hash
// apart.
bool operator==(const PrescriptionItemsTableCompanion &a, const PrescriptionItemsTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const PrescriptionItemsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

PrescriptionItemsTableDescription::PrescriptionItemsTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"prescription_items_table"_s, { u"id"_s }, std::move(alias))
{
}

PrescriptionItemsTableData PrescriptionItemsTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<PrescriptionItemsTableData>(
        values, PrescriptionItemsTableColumns::declared, PrescriptionItemsTableColumns::specs());
}

} // namespace tovira
