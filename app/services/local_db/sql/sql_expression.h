#pragma once

#include "core/utils/sort_order.h"

#include "services/local_db/sql/column_description.h"
#include "services/local_db/sql/sql_value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tovira {

/// A filter or condition: SQL text whose values are always bound, never spliced in, and whose
/// identifiers come from column descriptions.
class SqlExpression
{
public:
    /// No condition.
    SqlExpression() = default;
    SqlExpression(QString sql, QList<SqlValue> arguments)
        : _sql(std::move(sql))
        , _arguments(std::move(arguments))
    {
    }

    [[nodiscard]] bool isEmpty() const { return _sql.isEmpty(); }
    [[nodiscard]] const QString &sql() const { return _sql; }
    [[nodiscard]] const QList<SqlValue> &arguments() const { return _arguments; }

    friend SqlExpression operator&&(const SqlExpression &a, const SqlExpression &b);
    friend SqlExpression operator||(const SqlExpression &a, const SqlExpression &b);
    friend SqlExpression operator!(const SqlExpression &a);

private:
    QString _sql;
    QList<SqlValue> _arguments;
};

[[nodiscard]] SqlExpression columnEquals(const ColumnDescription &column, const FieldValue &value);
/// column = a constant of the program written into the statement (never outside input), so that a
/// partial index with the same condition can serve it.
[[nodiscard]] SqlExpression columnEqualsConstant(const ColumnDescription &column, const FieldValue &constant);
/// column = value written with a unary plus on the column, so that no index on it serves the
/// filter: for use beside a condition whose own index finds far fewer rows.
[[nodiscard]] SqlExpression columnEqualsUnindexed(const ColumnDescription &column, const FieldValue &value);
/// column IN (the values), bound as one value whatever their number; no value matches no row.
[[nodiscard]] SqlExpression columnIn(const ColumnDescription &column, const QStringList &values);
[[nodiscard]] SqlExpression columnIsNull(const ColumnDescription &column);
[[nodiscard]] SqlExpression columnIsNotNull(const ColumnDescription &column);
/// The database's default LIKE; the pattern is bound as it is.
[[nodiscard]] SqlExpression columnLike(const ColumnDescription &column, const QString &pattern);
/// column >= value
[[nodiscard]] SqlExpression columnAtLeast(const ColumnDescription &column, const FieldValue &value);
/// column < value
[[nodiscard]] SqlExpression columnBelow(const ColumnDescription &column, const FieldValue &value);
/// column <= value
[[nodiscard]] SqlExpression columnAtMost(const ColumnDescription &column, const FieldValue &value);
/// lower <= column <= upper
[[nodiscard]] SqlExpression columnBetween(
    const ColumnDescription &column, const FieldValue &lower, const FieldValue &upper);
/// column <= other column
[[nodiscard]] SqlExpression columnAtMostColumn(
    const ColumnDescription &column, const ColumnDescription &other);

/// Sort direction of an ORDER BY term.

} // namespace tovira
