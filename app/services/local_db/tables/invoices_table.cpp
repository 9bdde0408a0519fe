/*
 * Supplies the behaviour of the invoices_table types from their declared column list. Data rows
 * and companions go through separate helpers, since a row has a field for each column while a
 * companion may have slots absent. The description's constructor fixes the table name and the id
 * column, leaving the database and alias to the caller.
 */
#include "services/local_db/tables/invoices_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &InvoicesTableColumns::specs()
{
    // Created on first use, so no other static object has to be initialised before it is asked
    // for.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString InvoicesTableData::toString() const
{
    return rowText(*this, InvoicesTableColumns::declared, u"InvoicesTableData");
}

bool operator==(const InvoicesTableData &a, const InvoicesTableData &b)
{
    return sameRow(a, b, InvoicesTableColumns::declared);
}

size_t qHash(const InvoicesTableData &row, size_t seed)
{
    return hashRow(row, InvoicesTableColumns::declared, seed);
}

InvoicesTableCompanion InvoicesTableCompanion::insert(Required required)
{
    return insertOf<InvoicesTableCompanion>(std::move(required), InvoicesTableColumns::declared);
}

ColumnValues InvoicesTableCompanion::toColumns() const
{
    return presentColumns(*this, InvoicesTableColumns::declared, InvoicesTableColumns::specs());
}

QString InvoicesTableCompanion::toString() const
{
    return changesText(*this, InvoicesTableColumns::declared, u"InvoicesTableCompanion");
}

bool operator==(const InvoicesTableCompanion &a, const InvoicesTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const InvoicesTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

InvoicesTableDescription::InvoicesTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"invoices_table"_s, { u"id"_s }, std::move(alias))
{
}

// The array must hold 14 values in Index order, as only its start is passed.
InvoicesTableData InvoicesTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<InvoicesTableData>(
        values, InvoicesTableColumns::declared, InvoicesTableColumns::specs());
}

} // namespace tovira
