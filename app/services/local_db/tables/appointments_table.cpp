/*
 * Binds the appointment types to shared templates that work from the one declared tuple, so
 * reading, printing, comparing and hashing follow the same column list. Rows are compared and
 * hashed directly, while companions are first turned into column values.
 */
#include "services/local_db/tables/appointments_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &AppointmentsTableColumns::specs()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and later calls cost nothing.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString AppointmentsTableData::toString() const
{
    return rowText(*this, AppointmentsTableColumns::declared, u"AppointmentsTableData");
}

bool operator==(const AppointmentsTableData &a, const AppointmentsTableData &b)
{
    return sameRow(a, b, AppointmentsTableColumns::declared);
}

size_t qHash(const AppointmentsTableData &row, size_t seed)
{
    return hashRow(row, AppointmentsTableColumns::declared, seed);
}

AppointmentsTableCompanion AppointmentsTableCompanion::insert(Required required)
{
    // The status and localOp slots stay absent here even though their columns declare defaults.
    return insertOf<AppointmentsTableCompanion>(std::move(required), AppointmentsTableColumns::declared);
}

ColumnValues AppointmentsTableCompanion::toColumns() const
{
    return presentColumns(*this, AppointmentsTableColumns::declared, AppointmentsTableColumns::specs());
}

QString AppointmentsTableCompanion::toString() const
{
    return changesText(*this, AppointmentsTableColumns::declared, u"AppointmentsTableCompanion");
}

bool operator==(const AppointmentsTableCompanion &a, const AppointmentsTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const AppointmentsTableCompanion &changes, size_t seed)
{
    // Uses the same column values as operator==, so equal companions get equal hashes, as a QHash
    // key needs.
    return hashColumnValues(changes.toColumns(), seed);
}

AppointmentsTableDescription::AppointmentsTableDescription(
    SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"appointments_table"_s, { u"id"_s }, std::move(alias))
{
}

AppointmentsTableData AppointmentsTableDescription::fromValues(const SqlValue *values) const
{
    // The pointer carries no length: the caller must supply all twelve values, id first and
    // deviceId last.
    return rowFromValues<AppointmentsTableData>(
        values, AppointmentsTableColumns::declared, AppointmentsTableColumns::specs());
}

} // namespace tovira
