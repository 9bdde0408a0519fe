/*
 * Ties the doctors_table types to the shared row helpers, with the one column list, declared,
 * driving text, comparison, hashing, reading and writing. A read goes from raw values through
 * fromValues to a data row; a write goes from insert through the companion's slots to toColumns. A
 * change of columns is therefore made in the header's list rather than in these bodies.
 */
#include "services/local_db/tables/doctors_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &DoctorsTableColumns::specs()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString DoctorsTableData::toString() const
{
    return rowText(*this, DoctorsTableColumns::declared, u"DoctorsTableData");
}

bool operator==(const DoctorsTableData &a, const DoctorsTableData &b)
{
    return sameRow(a, b, DoctorsTableColumns::declared);
}

size_t qHash(const DoctorsTableData &row, size_t seed)
{
    return hashRow(row, DoctorsTableColumns::declared, seed);
}

DoctorsTableCompanion DoctorsTableCompanion::insert(Required required)
{
    return insertOf<DoctorsTableCompanion>(std::move(required), DoctorsTableColumns::declared);
}

ColumnValues DoctorsTableCompanion::toColumns() const
{
    return presentColumns(*this, DoctorsTableColumns::declared, DoctorsTableColumns::specs());
}

QString DoctorsTableCompanion::toString() const
{
    return changesText(*this, DoctorsTableColumns::declared, u"DoctorsTableCompanion");
}

bool operator==(const DoctorsTableCompanion &a, const DoctorsTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const DoctorsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

DoctorsTableDescription::DoctorsTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"doctors_table"_s, { u"id"_s }, std::move(alias))
{
}

// The pointer carries no length, so the caller must supply a value for each of the 12 declared
// columns.
DoctorsTableData DoctorsTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<DoctorsTableData>(
        values, DoctorsTableColumns::declared, DoctorsTableColumns::specs());
}

} // namespace tovira
