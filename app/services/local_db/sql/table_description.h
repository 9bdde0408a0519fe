#pragma once

#include "services/local_db/sql/column_description.h"
#include "services/local_db/sql/sql_row.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tovira {

class SqlDatabase;

/// The present slots of a change-set, SQL column name to value, in column order.
using ColumnValues = std::vector<std::pair<QString, FieldValue>>;

[[nodiscard]] bool sameColumnValues(const ColumnValues &a, const ColumnValues &b);
[[nodiscard]] size_t hashColumnValues(const ColumnValues &values, size_t seed = 0);

/// One failing column of an integrity check, under its camelCase field name.
struct IntegrityFailure
{
    QString fieldName;
    QString reason;
    friend bool operator==(const IntegrityFailure &, const IntegrityFailure &) = default;
};

/// The failures of an integrity check in column order; empty when the change-set is valid.
class IntegrityReport
{
public:
    [[nodiscard]] bool isEmpty() const { return _failures.isEmpty(); }
    [[nodiscard]] const QList<IntegrityFailure> &failures() const { return _failures; }
    void add(IntegrityFailure failure) { _failures.append(std::move(failure)); }
    /// The integrity error's text for a change-set with the given text form.
    [[nodiscard]] QString errorText(const QString &changeSetText) const;

private:
    QList<IntegrityFailure> _failures;
};

/// The part of every table description that does not depend on its row type: names, columns,
/// primary key, the integrity check over column values and the schema statements.
class TableDescription
{
public:
    using SpecList = const std::vector<ColumnSpec> &(*)();

    TableDescription(SqlDatabase *database, QString tableName, SpecList specs, QList<QString> primaryKeyNames,
        std::optional<QString> alias);

    [[nodiscard]] SqlDatabase *database() const { return _database; }
    [[nodiscard]] const QString &actualTableName() const { return _tableName; }
    [[nodiscard]] const QString &aliasedName() const { return _alias ? *_alias : _tableName; }
    [[nodiscard]] const std::optional<QString> &alias() const { return _alias; }
    [[nodiscard]] const std::vector<ColumnDescription> &columns() const { return _columns; }
    [[nodiscard]] std::vector<ColumnDescription> primaryKey() const;
    [[nodiscard]] const ColumnDescription &column(int index) const { return columns().at(size_t(index)); }
    /// The column with that SQL name; throws SqlError when the table has none.
    [[nodiscard]] const ColumnDescription &columnNamed(QStringView sqlName) const;

    [[nodiscard]] IntegrityReport validateColumns(const ColumnValues &values, bool isInserting) const;

    [[nodiscard]] QString createTableStatement() const;
    [[nodiscard]] QString addColumnStatement(QStringView sqlName) const;
    /// "table"."a", "table"."b", ... in column order.
    [[nodiscard]] QString selectList() const;
    /// The same, each under "aliasedName.column", as a joined query reads it.
    [[nodiscard]] QString prefixedSelectList() const;
    /// "table", or "table" AS "alias".
    [[nodiscard]] QString fromClause() const;

    /// Whether the positional values of this table's columns hold anything but NULL.
    [[nodiscard]] bool anyNonNull(const SqlValue *values) const;
    /// Gathers this table's columns from a row by name, under the prefix "prefix." when given.
    [[nodiscard]] std::vector<SqlValue> valuesByName(
        const SqlRow &row, const std::optional<QString> &prefix) const;

private:
    SqlDatabase *_database;
    QString _tableName;
    QList<QString> _primaryKeyNames;
    std::optional<QString> _alias;
    std::vector<ColumnDescription> _columns;
};

} // namespace tovira
