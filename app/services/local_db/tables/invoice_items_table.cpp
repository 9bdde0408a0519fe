/*
 * Implements the invoice_items_table types by handing their column list to the shared helpers. The
 * list is turned into column specs once, and those specs are then used both when a companion is
 * written out and when a row is read back. Both directions thus follow the same definitions.
 */
#include "services/local_db/tables/invoice_items_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &InvoiceItemsTableColumns::specs()
{
    // Callers share this one list by reference; it is built when first asked for and never
    // rebuilt.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString InvoiceItemsTableData::toString() const
{
    return rowText(*this, InvoiceItemsTableColumns::declared, u"InvoiceItemsTableData");
}

bool operator==(const InvoiceItemsTableData &a, const InvoiceItemsTableData &b)
{
    return sameRow(a, b, InvoiceItemsTableColumns::declared);
}

size_t qHash(const InvoiceItemsTableData &row, size_t seed)
{
    return hashRow(row, InvoiceItemsTableColumns::declared, seed);
}

InvoiceItemsTableCompanion InvoiceItemsTableCompanion::insert(Required required)
{
    return insertOf<InvoiceItemsTableCompanion>(std::move(required), InvoiceItemsTableColumns::declared);
}

ColumnValues InvoiceItemsTableCompanion::toColumns() const
{
    return presentColumns(*this, InvoiceItemsTableColumns::declared, InvoiceItemsTableColumns::specs());
}

QString InvoiceItemsTableCompanion::toString() const
{
    return changesText(*this, InvoiceItemsTableColumns::declared, u"InvoiceItemsTableCompanion");
}

bool operator==(const InvoiceItemsTableCompanion &a, const InvoiceItemsTableCompanion &b)
{
    // Compares the produced column values rather than the slots themselves, matching the hash
    // below.
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const InvoiceItemsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

InvoiceItemsTableDescription::InvoiceItemsTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"invoice_items_table"_s, { u"id"_s }, std::move(alias))
{
}

// Expects 11 values in Index order. No count is passed, so a shorter array cannot be detected from
// the arguments.
InvoiceItemsTableData InvoiceItemsTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<InvoiceItemsTableData>(
        values, InvoiceItemsTableColumns::declared, InvoiceItemsTableColumns::specs());
}

} // namespace tovira
