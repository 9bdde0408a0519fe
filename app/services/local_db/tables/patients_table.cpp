/*
 * Supplies the bodies for the patient row, companion and table description, each a short call into
 * helpers that work from PatientsTableColumns::declared. Because the tuple holds the column
 * details, these bodies stay the same when a patient column is added.
 */
#include "services/local_db/tables/patients_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &PatientsTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString PatientsTableData::toString() const
{
    return rowText(*this, PatientsTableColumns::declared, u"PatientsTableData");
}

bool operator==(const PatientsTableData &a, const PatientsTableData &b)
{
    return sameRow(a, b, PatientsTableColumns::declared);
}

size_t qHash(const PatientsTableData &row, size_t seed)
{
    return hashRow(row, PatientsTableColumns::declared, seed);
}

PatientsTableCompanion PatientsTableCompanion::insert(Required required)
{
    // Moves the required strings and dates onward; the parameter must not be used after this call.
    return insertOf<PatientsTableCompanion>(std::move(required), PatientsTableColumns::declared);
}

ColumnValues PatientsTableCompanion::toColumns() const
{
    return presentColumns(*this, PatientsTableColumns::declared, PatientsTableColumns::specs());
}

QString PatientsTableCompanion::toString() const
{
    return changesText(*this, PatientsTableColumns::declared, u"PatientsTableCompanion");
}

bool operator==(const PatientsTableCompanion &a, const PatientsTableCompanion &b)
{
    // Two companions built in different ways are equal when their column values match, since the
    // slots are compared through toColumns().
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const PatientsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

PatientsTableDescription::PatientsTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"patients_table"_s, { u"id"_s }, std::move(alias))
{
}

PatientsTableData PatientsTableDescription::fromValues(const SqlValue *values) const
{
    // The values must follow the tuple's order, with id at 0 and deviceId at 18.
    return rowFromValues<PatientsTableData>(
        values, PatientsTableColumns::declared, PatientsTableColumns::specs());
}

} // namespace tovira
