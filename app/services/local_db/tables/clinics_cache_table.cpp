/*
 * Connects the cached clinic rows and their companions to the shared column templates, all driven
 * by one tuple of five columns. Values read from the database become a row in fromValues(), and
 * changes leave as column values through toColumns().
 */
#include "services/local_db/tables/clinics_cache_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &ClinicsCacheTableColumns::specs()
{
    // A local static is initialised once even when several threads make the first call together.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString ClinicsCacheTableData::toString() const
{
    return rowText(*this, ClinicsCacheTableColumns::declared, u"ClinicsCacheTableData");
}

bool operator==(const ClinicsCacheTableData &a, const ClinicsCacheTableData &b)
{
    return sameRow(a, b, ClinicsCacheTableColumns::declared);
}

size_t qHash(const ClinicsCacheTableData &row, size_t seed)
{
    return hashRow(row, ClinicsCacheTableColumns::declared, seed);
}

ClinicsCacheTableCompanion ClinicsCacheTableCompanion::insert(Required required)
{
    // Only id, name and inviteCode are filled. The isActive slot stays absent, although its column
    // declares true as default, and so does lastSuccessfulSyncAt.
    return insertOf<ClinicsCacheTableCompanion>(std::move(required), ClinicsCacheTableColumns::declared);
}

ColumnValues ClinicsCacheTableCompanion::toColumns() const
{
    return presentColumns(*this, ClinicsCacheTableColumns::declared, ClinicsCacheTableColumns::specs());
}

QString ClinicsCacheTableCompanion::toString() const
{
    return changesText(*this, ClinicsCacheTableColumns::declared, u"ClinicsCacheTableCompanion");
}

bool operator==(const ClinicsCacheTableCompanion &a, const ClinicsCacheTableCompanion &b)
{
    // Compares what the two would write, not the slots one by one. The hash below must stay on the
    // same values.
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const ClinicsCacheTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

ClinicsCacheTableDescription::ClinicsCacheTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"clinics_cache_table"_s, { u"id"_s }, std::move(alias))
{
}

ClinicsCacheTableData ClinicsCacheTableDescription::fromValues(const SqlValue *values) const
{
    // Expects five values in declared order, with isActive fourth and lastSuccessfulSyncAt, which
    // may have no value, fifth.
    return rowFromValues<ClinicsCacheTableData>(
        values, ClinicsCacheTableColumns::declared, ClinicsCacheTableColumns::specs());
}

} // namespace tovira
