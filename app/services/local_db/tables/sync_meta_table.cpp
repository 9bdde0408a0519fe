/*
 * Supplies the function bodies for sync_meta_table, whose rows pair a text entityTable with an
 * optional lastPulledAt. Each row operation passes the declared tuple to a shared helper, and the
 * companion operations start from that tuple too, so a column added there reaches all of them.
 */
#include "services/local_db/tables/sync_meta_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &SyncMetaTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString SyncMetaTableData::toString() const
{
    return rowText(*this, SyncMetaTableColumns::declared, u"SyncMetaTableData");
}

bool operator==(const SyncMetaTableData &a, const SyncMetaTableData &b)
{
    return sameRow(a, b, SyncMetaTableColumns::declared);
}

size_t qHash(const SyncMetaTableData &row, size_t seed)
{
    // Uses the same tuple as the row operator==, so both look at the same columns, as hashed
    // containers need.
    return hashRow(row, SyncMetaTableColumns::declared, seed);
}

SyncMetaTableCompanion SyncMetaTableCompanion::insert(Required required)
{
    return insertOf<SyncMetaTableCompanion>(std::move(required), SyncMetaTableColumns::declared);
}

ColumnValues SyncMetaTableCompanion::toColumns() const
{
    return presentColumns(*this, SyncMetaTableColumns::declared, SyncMetaTableColumns::specs());
}

QString SyncMetaTableCompanion::toString() const
{
    return changesText(*this, SyncMetaTableColumns::declared, u"SyncMetaTableCompanion");
}

bool operator==(const SyncMetaTableCompanion &a, const SyncMetaTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const SyncMetaTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

// The list spells the column entity_table while declared spells it entityTable, so a rename has to
// change both places.
SyncMetaTableDescription::SyncMetaTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"sync_meta_table"_s, { u"entity_table"_s }, std::move(alias))
{
}

SyncMetaTableData SyncMetaTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<SyncMetaTableData>(
        values, SyncMetaTableColumns::declared, SyncMetaTableColumns::specs());
}

} // namespace tovira
