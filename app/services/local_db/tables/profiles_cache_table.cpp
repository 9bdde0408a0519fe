/*
 * Connects the cached profile table to the shared column helpers through its `declared` tuple. Raw
 * values become a row in fromValues; new values gather in a companion and become column values in
 * toColumns. Row equality and hashing work on the row's fields, while those of the companion work
 * on the column values it yields.
 */
#include "services/local_db/tables/profiles_cache_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// The spec list is derived from `declared` once and then shared by toColumns and fromValues, so
// writing and reading use the same specs.
const std::vector<ColumnSpec> &ProfilesCacheTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString ProfilesCacheTableData::toString() const
{
    return rowText(*this, ProfilesCacheTableColumns::declared, u"ProfilesCacheTableData");
}

bool operator==(const ProfilesCacheTableData &a, const ProfilesCacheTableData &b)
{
    return sameRow(a, b, ProfilesCacheTableColumns::declared);
}

size_t qHash(const ProfilesCacheTableData &row, size_t seed)
{
    return hashRow(row, ProfilesCacheTableColumns::declared, seed);
}

ProfilesCacheTableCompanion ProfilesCacheTableCompanion::insert(Required required)
{
    return insertOf<ProfilesCacheTableCompanion>(std::move(required), ProfilesCacheTableColumns::declared);
}

// Passes the tuple and the spec list together; they describe the same columns in the same order
// because the second is made from the first.
ColumnValues ProfilesCacheTableCompanion::toColumns() const
{
    return presentColumns(*this, ProfilesCacheTableColumns::declared, ProfilesCacheTableColumns::specs());
}

QString ProfilesCacheTableCompanion::toString() const
{
    return changesText(*this, ProfilesCacheTableColumns::declared, u"ProfilesCacheTableCompanion");
}

bool operator==(const ProfilesCacheTableCompanion &a, const ProfilesCacheTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const ProfilesCacheTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

ProfilesCacheTableDescription::ProfilesCacheTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"profiles_cache_table"_s, { u"id"_s }, std::move(alias))
{
}

// Expects at least 10 values from the pointer on, starting with id and ending with cachedAt; an
// array in another order would fill the wrong fields.
ProfilesCacheTableData ProfilesCacheTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<ProfilesCacheTableData>(
        values, ProfilesCacheTableColumns::declared, ProfilesCacheTableColumns::specs());
}

} // namespace tovira
