/*
 * Implements the prescriptions table by handing its column tuple to the shared helpers. A row is
 * built from raw values in fromValues, while a write starts as a companion from insert and leaves
 * as column values from toColumns. No function here changes an existing row or companion; each
 * returns a new result, apart from the list of specs, which is shared.
 */
#include "services/local_db/tables/prescriptions_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &PrescriptionsTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString PrescriptionsTableData::toString() const
{
    return rowText(*this, PrescriptionsTableColumns::declared, u"PrescriptionsTableData");
}

bool operator==(const PrescriptionsTableData &a, const PrescriptionsTableData &b)
{
    return sameRow(a, b, PrescriptionsTableColumns::declared);
}

size_t qHash(const PrescriptionsTableData &row, size_t seed)
{
    return hashRow(row, PrescriptionsTableColumns::declared, seed);
}

// Takes the required values by value and moves them on, so a caller that passes a temporary avoids
// copying its strings. In this signature Required is the companion's alias, not the template.
PrescriptionsTableCompanion PrescriptionsTableCompanion::insert(Required required)
{
    return insertOf<PrescriptionsTableCompanion>(std::move(required), PrescriptionsTableColumns::declared);
}

ColumnValues PrescriptionsTableCompanion::toColumns() const
{
    return presentColumns(*this, PrescriptionsTableColumns::declared, PrescriptionsTableColumns::specs());
}

QString PrescriptionsTableCompanion::toString() const
{
    return changesText(*this, PrescriptionsTableColumns::declared, u"PrescriptionsTableCompanion");
}

bool operator==(const PrescriptionsTableCompanion &a, const PrescriptionsTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const PrescriptionsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

// The table and the id column are given in their SQL spelling here, while `declared` uses the
// camel-case field names.
PrescriptionsTableDescription::PrescriptionsTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"prescriptions_table"_s, { u"id"_s }, std::move(alias))
{
}

// The pointer carries no length, so the caller must supply a value for each of the 10 columns, in
// the order of `declared`.
PrescriptionsTableData PrescriptionsTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<PrescriptionsTableData>(
        values, PrescriptionsTableColumns::declared, PrescriptionsTableColumns::specs());
}

} // namespace tovira
