/*
 * Connects the medicine row, its companion and its table description to the shared column helpers
 * through MedicinesTableColumns::declared. Rows are compared and hashed from that tuple directly,
 * companions from the values that toColumns() produces.
 */
#include "services/local_db/tables/medicines_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &MedicinesTableColumns::specs()
{
    // The list is a local static, so it is made when first asked for and does not depend on the
    // order in which other files' globals are initialised.
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString MedicinesTableData::toString() const
{
    return rowText(*this, MedicinesTableColumns::declared, u"MedicinesTableData");
}

bool operator==(const MedicinesTableData &a, const MedicinesTableData &b)
{
    return sameRow(a, b, MedicinesTableColumns::declared);
}

size_t qHash(const MedicinesTableData &row, size_t seed)
{
    return hashRow(row, MedicinesTableColumns::declared, seed);
}

MedicinesTableCompanion MedicinesTableCompanion::insert(Required required)
{
    return insertOf<MedicinesTableCompanion>(std::move(required), MedicinesTableColumns::declared);
}

ColumnValues MedicinesTableCompanion::toColumns() const
{
    return presentColumns(*this, MedicinesTableColumns::declared, MedicinesTableColumns::specs());
}

QString MedicinesTableCompanion::toString() const
{
    return changesText(*this, MedicinesTableColumns::declared, u"MedicinesTableCompanion");
}

bool operator==(const MedicinesTableCompanion &a, const MedicinesTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const MedicinesTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

// The alias is optional and moved into the base. The _s suffix makes QString values from the
// literals and needs the using directive above.
MedicinesTableDescription::MedicinesTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"medicines_table"_s, { u"id"_s }, std::move(alias))
{
}

MedicinesTableData MedicinesTableDescription::fromValues(const SqlValue *values) const
{
    // Reads 16 values, so an array from a query that selects fewer columns must not be passed
    // here.
    return rowFromValues<MedicinesTableData>(
        values, MedicinesTableColumns::declared, MedicinesTableColumns::specs());
}

} // namespace tovira
