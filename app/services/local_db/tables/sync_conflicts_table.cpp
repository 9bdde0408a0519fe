/*
 * Connects the row, companion and description types of sync_conflicts_table to the shared column
 * helpers. Row text, row equality, row hash, insert and reading each work from the one declared
 * tuple, so they agree on the columns and their order. Companions are compared and hashed through
 * the values that toColumns() gives.
 */
#include "services/local_db/tables/sync_conflicts_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &SyncConflictsTableColumns::specs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls rebuild nothing.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString SyncConflictsTableData::toString() const
{
    return rowText(*this, SyncConflictsTableColumns::declared, u"SyncConflictsTableData");
}

bool operator==(const SyncConflictsTableData &a, const SyncConflictsTableData &b)
{
    return sameRow(a, b, SyncConflictsTableColumns::declared);
}

size_t qHash(const SyncConflictsTableData &row, size_t seed)
{
    return hashRow(row, SyncConflictsTableColumns::declared, seed);
}

SyncConflictsTableCompanion SyncConflictsTableCompanion::insert(Required required)
{
    return insertOf<SyncConflictsTableCompanion>(std::move(required), SyncConflictsTableColumns::declared);
}

ColumnValues SyncConflictsTableCompanion::toColumns() const
{
    return presentColumns(*this, SyncConflictsTableColumns::declared, SyncConflictsTableColumns::specs());
}

QString SyncConflictsTableCompanion::toString() const
{
    return changesText(*this, SyncConflictsTableColumns::declared, u"SyncConflictsTableCompanion");
}

bool operator==(const SyncConflictsTableCompanion &a, const SyncConflictsTableCompanion &b)
{
    // Compares the same column values that qHash() hashes, which keeps equal companions on equal
    // hashes; change both together.
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const SyncConflictsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

SyncConflictsTableDescription::SyncConflictsTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"sync_conflicts_table"_s, { u"id"_s }, std::move(alias))
{
}

SyncConflictsTableData SyncConflictsTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<SyncConflictsTableData>(
        values, SyncConflictsTableColumns::declared, SyncConflictsTableColumns::specs());
}

} // namespace tovira
