#pragma once

#include "services/local_db/sql/live_query.h"
#include "services/local_db/sql/sql_database.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/sql/table_description.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <type_traits>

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

/// The joined side of a left join that reads only some text columns of its table (those that
/// cannot be NULL): its row is their values, present when the join matched.
template<std::size_t N>
class JoinedTexts
{
public:
    using Data = std::array<QString, N>;

    JoinedTexts(const TableDescription &table, std::array<ColumnDescription, N> columns)
        : _tableName(table.actualTableName())
        , _from(table.fromClause())
        , _columns(std::move(columns))
    {
    }

    [[nodiscard]] const QString &actualTableName() const { return _tableName; }
    [[nodiscard]] const QString &fromClause() const { return _from; }
    [[nodiscard]] QString prefixedSelectList() const
    {
        QStringList names;
        for (const ColumnDescription &column : _columns)
            names.append(column.qualifiedName());
        return names.join(QStringLiteral(", "));
    }
    [[nodiscard]] bool anyNonNull(const SqlValue *values) const
    {
        return std::any_of(values, values + N, [](const SqlValue &value) { return !isNull(value); });
    }
    [[nodiscard]] Data fromValues(const SqlValue *values) const
    {
        Data texts;
        for (std::size_t i = 0; i < N; ++i)
            texts[i] = readText(values[i], _columns[i].name());
        return texts;
    }

private:
    QString _tableName;
    QString _from;
    std::array<ColumnDescription, N> _columns;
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
    /// Live, each joined row converted as it is read: no list of joined rows in between, and
    /// room for as many results as the previous run gave.
    template<class F>
    [[nodiscard]] auto watchConverted(F convert) const -> LiveQuery<QList<std::invoke_result_t<F &, Row &&>>>
    {
        using Result = std::invoke_result_t<F &, Row &&>;
        return LiveQuery<QList<Result>>(_database, { _main.actualTableName(), _joined.actualTableName() },
            [query = *this, convert, lastCount = std::make_shared<qsizetype>(0)] {
                return fetchConverted<Result>(query, convert, lastCount);
            });
    }

private:
    template<class Sink>
    void readOn(SqlConnection &connection, Sink &&sink) const
    {
        const int mainWidth = int(_main.columns().size());
        connection.forEachRow(sql(), _shape.arguments(), [&](const SqlValue *values, int) {
            Row row { _main.fromValues(values), std::nullopt };
            if (_joined.anyNonNull(values + mainWidth))
                row.joined = _joined.fromValues(values + mainWidth);
            sink(std::move(row));
        });
    }

    static QCoro::Task<QList<Row>> fetch(LeftJoinQuery query)
    {
        SqlConnection *connection = co_await query._database->openedConnection();
        QList<Row> rows;
        query.readOn(*connection, [&](Row &&row) { rows.append(std::move(row)); });
        co_return rows;
    }

    template<class Result, class F>
    static QCoro::Task<QList<Result>> fetchConverted(
        LeftJoinQuery query, F convert, std::shared_ptr<qsizetype> lastCount)
    {
        SqlConnection *connection = co_await query._database->openedConnection();
        QList<Result> results;
        results.reserve(*lastCount);
        query.readOn(*connection, [&](Row &&row) { results.append(convert(std::move(row))); });
        *lastCount = results.size();
        co_return results;
    }

    SqlDatabase *_database;
    Main _main;
    Joined _joined;
    QString _on;
    SelectShape _shape;
};

} // namespace tovira
