/*
 * Builds SQL conditions as text plus the values to bind, keeping one argument for each question
 * mark and in the same left-to-right order. Column builders turn operands into stored form through
 * toSqlValue, and the operators join finished conditions without losing that order. Constants and
 * column-to-column comparisons add no argument.
 */
#include "services/local_db/sql/sql_expression.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Joining x = ? holding 1 with y = ? holding 2 by AND gives (x = ?) AND (y = ?) with 1, 2. The
// parentheses keep an OR inside one operand from regrouping under an outer AND.
SqlExpression combine(const SqlExpression &a, const SqlExpression &b, QStringView op)
{
    // An empty operand means no condition and is dropped, under OR too.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return SqlExpression(
        u'(' + a.sql() + u") "_s + op + u" ("_s + b.sql() + u')', a.arguments() + b.arguments());
}

SqlExpression compare(const ColumnDescription &column, QStringView op, const FieldValue &value)
{
    return SqlExpression(column.qualifiedName() + u' ' + op + u" ?"_s, { toSqlValue(value) });
}

} // namespace

SqlExpression operator&&(const SqlExpression &a, const SqlExpression &b)
{
    return combine(a, b, u"AND");
}

SqlExpression operator||(const SqlExpression &a, const SqlExpression &b)
{
    return combine(a, b, u"OR");
}

SqlExpression operator!(const SqlExpression &a)
{
    // Without the parentheses, NOT would bind only to the first term of an AND or OR.
    return SqlExpression(u"NOT ("_s + a.sql() + u')', a.arguments());
}

SqlExpression columnEquals(const ColumnDescription &column, const FieldValue &value)
{
    return compare(column, u"=", value);
}

SqlExpression columnEqualsConstant(const ColumnDescription &column, const FieldValue &constant)
{
    return SqlExpression(column.qualifiedName() + u" = "_s + sqlLiteral(constant), {});
}

SqlExpression columnEqualsUnindexed(const ColumnDescription &column, const FieldValue &value)
{
    // SQLite also drops the column's type affinity under the plus, so an integer bound against
    // stored text is not converted before comparing.
    return SqlExpression(u'+' + column.qualifiedName() + u" = ?"_s, { toSqlValue(value) });
}

SqlExpression columnIn(const ColumnDescription &column, const QStringList &values)
{
    // The constant 0 is false, so an OR with another condition still matches that condition's
    // rows.
    if (values.isEmpty())
        return SqlExpression(u"0"_s, {});
    // The values travel as one bound JSON array, so that the statement binds one value however
    // many rows the list holds (a mark per value fails past the binding limit).
    QJsonArray list;
    for (const QString &value : values)
        list.append(value);
    return SqlExpression(column.qualifiedName() + u" IN (SELECT \"value\" FROM json_each(?))"_s,
        { SqlValue(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))) });
}

SqlExpression columnIsNull(const ColumnDescription &column)
{
    return SqlExpression(column.qualifiedName() + u" IS NULL"_s, {});
}

SqlExpression columnIsNotNull(const ColumnDescription &column)
{
    return SqlExpression(column.qualifiedName() + u" IS NOT NULL"_s, {});
}

SqlExpression columnLike(const ColumnDescription &column, const QString &pattern)
{
    // Percent signs and underscores in the pattern act as wildcards.
    return compare(column, u"LIKE", pattern);
}

SqlExpression columnAtLeast(const ColumnDescription &column, const FieldValue &value)
{
    return compare(column, u">=", value);
}

SqlExpression columnBelow(const ColumnDescription &column, const FieldValue &value)
{
    return compare(column, u"<", value);
}

SqlExpression columnAtMost(const ColumnDescription &column, const FieldValue &value)
{
    return compare(column, u"<=", value);
}

SqlExpression columnBetween(const ColumnDescription &column, const FieldValue &lower, const FieldValue &upper)
{
    return SqlExpression(
        column.qualifiedName() + u" BETWEEN ? AND ?"_s, { toSqlValue(lower), toSqlValue(upper) });
}

SqlExpression columnAtMostColumn(const ColumnDescription &column, const ColumnDescription &other)
{
    return SqlExpression(column.qualifiedName() + u" <= "_s + other.qualifiedName(), {});
}

} // namespace tovira
