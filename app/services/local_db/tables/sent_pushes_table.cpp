/*
 * Ties the table of sent pushes to the shared column helpers, with rows read by fromValues and
 * writes prepared by insert and toColumns. It differs from a table keyed by a single id: an entry
 * is identified by the row it belongs to together with the content that was sent.
 */
#include "services/local_db/tables/sent_pushes_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const std::vector<ColumnSpec> &SentPushesTableColumns::specs()
{
    static const std::vector<ColumnSpec> list = columnSpecs(declared);
    return list;
}

QString SentPushesTableData::toString() const
{
    return rowText(*this, SentPushesTableColumns::declared, u"SentPushesTableData");
}

bool operator==(const SentPushesTableData &a, const SentPushesTableData &b)
{
    return sameRow(a, b, SentPushesTableColumns::declared);
}

size_t qHash(const SentPushesTableData &row, size_t seed)
{
    return hashRow(row, SentPushesTableColumns::declared, seed);
}

// Four values are required; storedAt is not among them, so its slot is absent in a fresh companion
// until the caller sets it.
SentPushesTableCompanion SentPushesTableCompanion::insert(Required required)
{
    return insertOf<SentPushesTableCompanion>(std::move(required), SentPushesTableColumns::declared);
}

ColumnValues SentPushesTableCompanion::toColumns() const
{
    return presentColumns(*this, SentPushesTableColumns::declared, SentPushesTableColumns::specs());
}

QString SentPushesTableCompanion::toString() const
{
    return changesText(*this, SentPushesTableColumns::declared, u"SentPushesTableCompanion");
}

bool operator==(const SentPushesTableCompanion &a, const SentPushesTableCompanion &b)
{
    return sameColumnValues(a.toColumns(), b.toColumns());
}

size_t qHash(const SentPushesTableCompanion &changes, size_t seed)
{
    return hashColumnValues(changes.toColumns(), seed);
}

// Names three columns, so two pushes of the same entity can stand side by side as long as their
// content differs. sent_columns is not in the list and does not tell entries apart.
SentPushesTableDescription::SentPushesTableDescription(SqlDatabase *database, std::optional<QString> alias)
    : TableOf(database, u"sent_pushes_table"_s, { u"entity_table"_s, u"entity_id"_s, u"sent_content"_s },
        std::move(alias))
{
}

// Reads five values, with storedAt last at position 4.
SentPushesTableData SentPushesTableDescription::fromValues(const SqlValue *values) const
{
    return rowFromValues<SentPushesTableData>(
        values, SentPushesTableColumns::declared, SentPushesTableColumns::specs());
}

} // namespace tovira
