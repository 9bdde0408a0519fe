#pragma once

#include "services/local_db/sql/live_query.h"
#include "services/local_db/sql/sql_database.h"
#include "services/local_db/sql/sql_expression.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovira {

/// The ORDER BY and LIMIT part shared by the select builders.
class SelectShape
{
public:
    void addFilter(const SqlExpression &filter) { _filter = _filter && filter; }
    void addOrder(const ColumnDescription &column, SortOrder order)
    {
        _order.append(column.qualifiedName() + (order == SortOrder::Descending ? u" DESC" : u" ASC"));
    }
    void setLimit(int limit) { _limit = limit; }

    /// " WHERE ... ORDER BY ... LIMIT n" for the given select head.
    [[nodiscard]] QString statement(const QString &head) const
    {
        using namespace Qt::Literals::StringLiterals;
        QString sql = head;
        if (!_filter.isEmpty())
            sql += u" WHERE "_s + _filter.sql();
        if (!_order.isEmpty())
            sql += u" ORDER BY "_s + _order.join(u", "_s);
        if (_limit)
            sql += u" LIMIT "_s + QString::number(*_limit);
        return sql + u';';
    }
    [[nodiscard]] const QList<SqlValue> &arguments() const { return _filter.arguments(); }

private:
    SqlExpression _filter;
    QStringList _order;
    std::optional<int> _limit;
};

/// A query of one table, read into its row type; one-shot or live.
template<class Table>
class SelectQuery
{
public:
    using Data = typename Table::Data;

    SelectQuery(SqlDatabase *database, Table table)
        : _database(database)
        , _table(std::move(table))
    {
    }

    [[nodiscard]] SelectQuery where(const SqlExpression &filter) const
    {
        SelectQuery copy = *this;
        copy._shape.addFilter(filter);
        return copy;
    }
    [[nodiscard]] SelectQuery orderBy(
        const ColumnDescription &column, SortOrder order = SortOrder::Ascending) const
    {
        SelectQuery copy = *this;
        copy._shape.addOrder(column, order);
        return copy;
    }
    [[nodiscard]] SelectQuery limit(int count) const
    {
        SelectQuery copy = *this;
        copy._shape.setLimit(count);
        return copy;
    }

    [[nodiscard]] QString sql() const
    {
        using namespace Qt::Literals::StringLiterals;
        return _shape.statement(u"SELECT "_s + _table.selectList() + u" FROM "_s + _table.fromClause());
    }

    [[nodiscard]] QCoro::Task<QList<Data>> get() const { return fetch(*this); }
    /// Runs the query at once on an open connection.
    [[nodiscard]] QList<Data> readOn(SqlConnection &connection) const
    {
        QList<Data> rows;
        connection.forEachRow(sql(), _shape.arguments(),
            [&](const SqlValue *values, int) { rows.append(_table.fromValues(values)); });
        return rows;
    }
    /// Absent for no row; a second matching row fails with SqlStateError.
    [[nodiscard]] QCoro::Task<std::optional<Data>> getSingleOrNull() const { return fetchSingle(*this); }

    [[nodiscard]] LiveQuery<QList<Data>> watch() const
    {
        return LiveQuery<QList<Data>>(
            _database, { _table.actualTableName() }, [query = *this] { return fetch(query); });
    }
    [[nodiscard]] LiveQuery<std::optional<Data>> watchSingleOrNull() const
    {
        return LiveQuery<std::optional<Data>>(
            _database, { _table.actualTableName() }, [query = *this] { return fetchSingle(query); });
    }

private:
    static QCoro::Task<QList<Data>> fetch(SelectQuery query)
    {
        SqlConnection *connection = co_await query._database->openedConnection();
        co_return query.readOn(*connection);
    }

    static QCoro::Task<std::optional<Data>> fetchSingle(SelectQuery query)
    {
        using namespace Qt::Literals::StringLiterals;
        auto read = fetch(query);
        const QList<Data> rows = co_await std::move(read);
        if (rows.size() > 1)
            throw SqlStateError(u"Expected a single row from "_s + query._table.actualTableName()
                + u", found "_s + QString::number(rows.size()) + u'.');
        co_return rows.isEmpty() ? std::nullopt : std::optional<Data>(rows.first());
    }

    SqlDatabase *_database;
    Table _table;
    SelectShape _shape;
};

/// One row of a left join: the main row, and the joined row when one matched.
template<class MainData, class JoinedData>
struct JoinedRow
{
    MainData main;
    std::optional<JoinedData> joined;
};

/// A query of a main table left-joined with another on joined.key = main.reference. Each side
/// is read under its aliased name; a side whose columns are all NULL gives no row value.
template<class Main, class Joined>
class LeftJoinQuery
{
public:
    using Row = JoinedRow<typename Main::Data, typename Joined::Data>;

    LeftJoinQuery(SqlDatabase *database, Main main, Joined joined, const ColumnDescription &joinedKey,
        const ColumnDescription &mainReference)
        : _database(database)
        , _main(std::move(main))
        , _joined(std::move(joined))
        , _on(joinedKey.qualifiedName() + QStringLiteral(" = ") + mainReference.qualifiedName())
    {
    }

    [[nodiscard]] LeftJoinQuery where(const SqlExpression &filter) const
    {
        LeftJoinQuery copy = *this;
        copy._shape.addFilter(filter);
        return copy;
    }
    [[nodiscard]] LeftJoinQuery orderBy(
        const ColumnDescription &column, SortOrder order = SortOrder::Ascending) const
    {
        LeftJoinQuery copy = *this;
        copy._shape.addOrder(column, order);
        return copy;
    }

    [[nodiscard]] QString sql() const
    {
        using namespace Qt::Literals::StringLiterals;
        return _shape.statement(u"SELECT "_s + _main.prefixedSelectList() + u", "_s
            + _joined.prefixedSelectList() + u" FROM "_s + _main.fromClause() + u" LEFT OUTER JOIN "_s
            + _joined.fromClause() + u" ON "_s + _on);
    }

    [[nodiscard]] QCoro::Task<QList<Row>> get() const { return fetch(*this); }
    [[nodiscard]] LiveQuery<QList<Row>> watch() const
    {
        return LiveQuery<QList<Row>>(_database, { _main.actualTableName(), _joined.actualTableName() },
            [query = *this] { return fetch(query); });
    }

private:
    static QCoro::Task<QList<Row>> fetch(LeftJoinQuery query)
    {
        SqlConnection *connection = co_await query._database->openedConnection();
        const int mainWidth = int(query._main.columns().size());
        QList<Row> rows;
        connection->forEachRow(query.sql(), query._shape.arguments(), [&](const SqlValue *values, int) {
            Row row { query._main.fromValues(values), std::nullopt };
            if (query._joined.anyNonNull(values + mainWidth))
                row.joined = query._joined.fromValues(values + mainWidth);
            rows.append(std::move(row));
        });
        co_return rows;
    }

    SqlDatabase *_database;
    Main _main;
    Joined _joined;
    QString _on;
    SelectShape _shape;
};

} // namespace tovira
