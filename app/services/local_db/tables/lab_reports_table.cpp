/*
 * Turns lab report rows and sets of changes into text, hashes, comparisons and column values by
 * handing one tuple, LabReportsTableColumns::declared, to shared helpers. Row functions pass the
 * row itself, while companion equality and hashing go through toColumns() first. Apart from the id
 * given to the table description, no column is named here, so a new column is added in the header
 * alone.
 */
#include "services/local_db/tables/lab_reports_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &LabReportsTableColumns::specs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. C++ makes this first initialisation thread-safe.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString LabReportsTableData::toString() const
{
    return rowText(*this, LabReportsTableColumns::declared, u"LabReportsTableData");
}

bool operator==(const LabReportsTableData &a, const LabReportsTableData &b)
{
    return sameRow(a, b, LabReportsTableColumns::declared);
}

size_t qHash(const LabReportsTableData &row, size_t seed)
{
    return hashRow(row, LabReportsTableColumns::declared, seed);
}

LabReportsTableCompanion LabReportsTableCompanion::insert(Required required)
{
    return insertOf<LabReportsTableCompanion>(std::move(required), LabReportsTableColumns::declared);
}

ColumnValues LabReportsTableCompanion::toColumns() const
{
    return presentColumns(*this, LabReportsTableColumns::declared, LabReportsTableColumns::specs());
}

QString LabReportsTableCompanion::toString() const
{
    return changesText(*this, LabReportsTableColumns::declared, u"LabReportsTableCompanion");
}

bool operator==(const LabReportsTableCompanion &a, const LabReportsTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const LabReportsTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

LabReportsTableDescription::LabReportsTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"lab_reports_table"_s, { u"id"_s }, std::move(alias))
{
}

LabReportsTableData LabReportsTableDescription::fromValues(const SqlValue *values) const
{
    // The pointer carries no length, so the caller must supply one value per declared column, 15
    // here.
    return rowFromValues<LabReportsTableData>(
        values, LabReportsTableColumns::declared, LabReportsTableColumns::specs());
}

} // namespace tovira
