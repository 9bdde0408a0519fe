/*
 * Connects expenses_table to the shared helpers that print, compare, hash, read and write rows.
 * Rows are handled straight from the declared column list, while companions are compared and
 * hashed through the column values that toColumns produces. That keeps both companion operations
 * in step with what a write would contain.
 */
#include "services/local_db/tables/expenses_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &ExpensesTableColumns::specs()
{
    // A local static is initialised once, even if several threads make the first call together,
    // and later calls return the same list.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString ExpensesTableData::toString() const
{
    return rowText(*this, ExpensesTableColumns::declared, u"ExpensesTableData");
}

bool operator==(const ExpensesTableData &a, const ExpensesTableData &b)
{
    return sameRow(a, b, ExpensesTableColumns::declared);
}

size_t qHash(const ExpensesTableData &row, size_t seed)
{
    return hashRow(row, ExpensesTableColumns::declared, seed);
}

ExpensesTableCompanion ExpensesTableCompanion::insert(Required required)
{
    // The argument is this function's own copy, so its strings can be moved into the companion
    // without touching the caller's.
    return insertOf<ExpensesTableCompanion>(std::move(required), ExpensesTableColumns::declared);
}

ColumnValues ExpensesTableCompanion::toColumns() const
{
    return presentColumns(*this, ExpensesTableColumns::declared, ExpensesTableColumns::specs());
}

QString ExpensesTableCompanion::toString() const
{
    return changesText(*this, ExpensesTableColumns::declared, u"ExpensesTableCompanion");
}

bool operator==(const ExpensesTableCompanion &a, const ExpensesTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const ExpensesTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

ExpensesTableDescription::ExpensesTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"expenses_table"_s, { u"id"_s }, std::move(alias))
{
}

ExpensesTableData ExpensesTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<ExpensesTableData>(
        values, ExpensesTableColumns::declared, ExpensesTableColumns::specs());
}

} // namespace tovira
