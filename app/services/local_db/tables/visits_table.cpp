/*
 * Implements the visits_table types by handing their declared tuple to the shared column helpers,
 * so reading, inserting, comparing, hashing and printing follow one column list. Writing and
 * reading also take the list from specs(), which the first caller builds.
 */
#include "services/local_db/tables/visits_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &VisitsTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString VisitsTableData::toString() const
{
    return rowText(*this, VisitsTableColumns::declared, u"VisitsTableData");
}

bool operator==(const VisitsTableData &a, const VisitsTableData &b)
{
    return sameRow(a, b, VisitsTableColumns::declared);
}

size_t qHash(const VisitsTableData &row, size_t seed)
{
    return hashRow(row, VisitsTableColumns::declared, seed);
}

VisitsTableCompanion VisitsTableCompanion::insert(Required required)
{
    // The required values are moved on, not copied; the parameter is not used again here.
    return insertOf<VisitsTableCompanion>(std::move(required), VisitsTableColumns::declared);
}

ColumnValues VisitsTableCompanion::toColumns() const
{
    return presentColumns(*this, VisitsTableColumns::declared, VisitsTableColumns::specs());
}

QString VisitsTableCompanion::toString() const
{
    return changesText(*this, VisitsTableColumns::declared, u"VisitsTableCompanion");
}

bool operator==(const VisitsTableCompanion &a, const VisitsTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const VisitsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

VisitsTableDescription::VisitsTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"visits_table"_s, { u"id"_s }, std::move(alias))
{
}

VisitsTableData VisitsTableDescription::fromValues(const SqlValue *values) const
{
    // The pointer carries no length, so the caller must supply one value per declared column:
    // values[0] for id up to values[21] for deviceId.
    return rowFromValues<VisitsTableData>(values, VisitsTableColumns::declared, VisitsTableColumns::specs());
}

} // namespace tovira
