/*
 * Builds everything that depends only on a table's columns: the integrity check of change-sets,
 * the schema statements and the name lists for queries. The constructor makes the columns once,
 * qualified by the alias or, without one, by the table name. The check and the lists then walk
 * them in spec order, which lets values be matched by position or in one pass.
 */
#include "services/local_db/sql/table_description.h"

#include "services/local_db/sql/sql_errors.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

bool sameColumnValues(const ColumnValues &a, const ColumnValues &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first || !sameFieldValue(a[i].second, b[i].second))
            return false;
    }
    return true;
}

// Each name and value is folded into the running seed, so order counts here just as it does in
// sameColumnValues. An empty list returns the seed unchanged.
size_t hashColumnValues(const ColumnValues &values, size_t seed)
{
    for (const auto &[name, value] : values)
        seed = hashFieldValue(value, qHashMulti(seed, name));
    return seed;
}

QString IntegrityReport::errorText(const QString &changeSetText) const
{
    QString text = u"Sorry, "_s + changeSetText + u" cannot be used for that because: \n"_s;
    for (const IntegrityFailure &failure : _failures)
        text += u"\u2022 "_s + failure.fieldName + u": "_s + failure.reason + u'\n';
    return text;
}

TableDescription::TableDescription(SqlDatabase *database, QString tableName, SpecList specs,
    QList<QString> primaryKeyNames, std::optional<QString> alias)
    : _database(database)
    , _tableName(std::move(tableName))
    , _primaryKeyNames(std::move(primaryKeyNames))
    , _alias(std::move(alias))
{
    // Made here, not on first use: copies of a description are read on several threads at once.
    const auto &columnSpecs = specs();
    _columns.reserve(columnSpecs.size());
    for (const ColumnSpec &spec : columnSpecs)
        _columns.emplace_back(spec, aliasedName());
}

std::vector<ColumnDescription> TableDescription::primaryKey() const
{
    std::vector<ColumnDescription> key;
    for (const QString &name : _primaryKeyNames)
        key.push_back(columnNamed(name));
    return key;
}

// The reference points into this description, so it must not outlive it. Names are compared
// case-sensitively.
const ColumnDescription &TableDescription::columnNamed(QStringView sqlName) const
{
    for (const ColumnDescription &column : columns()) {
        if (column.name() == sqlName)
            return column;
    }
    throw SqlError(u"The table "_s + _tableName + u" has no column "_s + sqlName);
}

IntegrityReport TableDescription::validateColumns(const ColumnValues &values, bool isInserting) const
{
    static const QString notNullable
        = u"This column is not nullable and doesn't have a default value. Null fields thus can't be inserted."_s;
    static const QString required = u"This value was required, but isn't present"_s;
    IntegrityReport report;
    // Moves on only at a match: for columns a, b, c and values a, c it goes 0, 1, 1, 2, so b
    // counts as absent. A value out of order would hold it there, and the later columns would seem
    // absent too.
    size_t next = 0;
    for (const ColumnDescription &column : columns()) {
        // Both lists are in column order, so one pass matches them.
        const FieldValue *present = nullptr;
        if (next < values.size() && values[next].first == column.name())
            present = &values[next++].second;
        if (present) {
            // A present NULL fails on an update too, while an absent column matters only on
            // insert.
            if (!column.isNullable() && isNull(*present))
                report.add({ column.fieldName(), notNullable });
        } else if (isInserting && column.isRequiredOnInsert()) {
            report.add({ column.fieldName(), required });
        }
    }
    return report;
}

QString TableDescription::createTableStatement() const
{
    QStringList definitions;
    for (const ColumnDescription &column : columns())
        definitions.append(column.definition());
    QStringList key;
    for (const QString &name : _primaryKeyNames)
        key.append(quoteIdentifier(name));
    // IF NOT EXISTS leaves an existing table as it is, so a column added to the specs later needs
    // addColumnStatement. The key clause needs at least one name to be valid SQL.
    return u"CREATE TABLE IF NOT EXISTS "_s + quoteIdentifier(_tableName) + u" ("_s
        + definitions.join(u", "_s) + u", PRIMARY KEY ("_s + key.join(u", "_s) + u"));"_s;
}

QString TableDescription::addColumnStatement(QStringView sqlName) const
{
    return u"ALTER TABLE "_s + quoteIdentifier(_tableName) + u" ADD COLUMN "_s
        + columnNamed(sqlName).definition() + u';';
}

QString TableDescription::selectList() const
{
    QStringList names;
    for (const ColumnDescription &column : columns())
        names.append(column.qualifiedName());
    return names.join(u", "_s);
}

QString TableDescription::prefixedSelectList() const
{
    QStringList names;
    // The dot is inside the quotes, so alias t and column id give the single result name "t.id",
    // the very key that valuesByName builds for the prefix t.
    for (const ColumnDescription &column : columns())
        names.append(column.qualifiedName() + u" AS "_s
            + quoteIdentifier(QString(aliasedName() + u'.' + column.name())));
    return names.join(u", "_s);
}

QString TableDescription::fromClause() const
{
    QString clause = quoteIdentifier(_tableName);
    if (_alias)
        clause += u" AS "_s + quoteIdentifier(*_alias);
    return clause;
}

bool TableDescription::anyNonNull(const SqlValue *values) const
{
    // The pointer must reach one value per column. All NULL is what an outer join gives for a side
    // without a match.
    for (size_t i = 0; i < columns().size(); ++i) {
        if (!isNull(values[i]))
            return true;
    }
    return false;
}

std::vector<SqlValue> TableDescription::valuesByName(
    const SqlRow &row, const std::optional<QString> &prefix) const
{
    // A present but empty prefix still adds the dot; only nullopt gives bare column names.
    const QString keyPrefix = prefix ? *prefix + u'.' : QString();
    std::vector<SqlValue> values;
    values.reserve(columns().size());
    for (const ColumnDescription &column : columns())
        values.push_back(row.value(keyPrefix + column.name()));
    return values;
}

} // namespace tovira
