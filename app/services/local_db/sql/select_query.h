#pragma once

#include "services/local_db/sql/followed_list_read.h"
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
        _orderColumns.append(column.qualifiedName());
        _orderDescending.append(order == SortOrder::Descending);
    }
    void setLimit(int limit) { _limit = limit; }

    /// " WHERE ... ORDER BY ... LIMIT n" for the given select head.
    [[nodiscard]] QString statement(const QString &head) const
    {
        using namespace Qt::Literals::StringLiterals;
        QString sql = head;
        if (!_filter.isEmpty())
            sql += u" WHERE "_s + _filter.sql();
        return sql + orderAndLimit() + u';';
    }
    /// " ORDER BY ... LIMIT n", as far as there are any.
    [[nodiscard]] QString orderAndLimit() const
    {
        using namespace Qt::Literals::StringLiterals;
        QString sql;
        if (!_order.isEmpty())
            sql += u" ORDER BY "_s + _order.join(u", "_s);
        if (_limit)
            sql += u" LIMIT "_s + QString::number(*_limit);
        return sql;
    }
    [[nodiscard]] const QList<SqlValue> &arguments() const { return _filter.arguments(); }

    /// The shape of a followed list over `head`'s columns: the main row's key, the reference
    /// (or NULL) and the ordering values come first.
    [[nodiscard]] std::shared_ptr<FollowedListShape> followedShape(
        const QString &key, const QString &reference, const QString &columns, const QString &from) const
    {
        using namespace Qt::Literals::StringLiterals;
        auto shape = std::make_shared<FollowedListShape>();
        QString head = key + u", "_s + reference;
        for (const QString &column : _orderColumns)
            head += u", "_s + column;
        shape->selected = head + u", "_s + columns + u" FROM "_s + from;
        shape->filter = _filter;
        shape->orderAndLimit = orderAndLimit();
        shape->limited = _limit.has_value();
        shape->rowLimit = _limit;
        shape->orderColumns = int(_orderColumns.size());
        shape->orderNames = _orderColumns;
        shape->orderDescending = _orderDescending;
        return shape;
    }

private:
    SqlExpression _filter;
    QStringList _order;
    QStringList _orderColumns;
    QList<bool> _orderDescending;
    std::optional<int> _limit;
};

/// The key column a followed list matches written rows by: the table's one text primary key.
[[nodiscard]] inline std::optional<ColumnDescription> followedKeyOf(const TableDescription &table)
{
    std::vector<ColumnDescription> key = table.primaryKey();
    if (key.size() != 1 || key.front().kind() != ColumnKind::Text)
        return std::nullopt;
    return key.front();
}

/// The refinements every query of one statement takes: each gives a copy of the query with one
/// more filter or ordering in its shape.
template<class Query>
class ShapedQuery
{
public:
    [[nodiscard]] Query where(const SqlExpression &filter) const
    {
        return refined([&](SelectShape &shape) { shape.addFilter(filter); });
    }
    [[nodiscard]] Query orderBy(const ColumnDescription &column, SortOrder order = SortOrder::Ascending) const
    {
        return refined([&](SelectShape &shape) { shape.addOrder(column, order); });
    }

protected:
    template<class F>
    [[nodiscard]] Query refined(F change) const
    {
        Query copy = static_cast<const Query &>(*this);
        change(static_cast<ShapedQuery &>(copy)._shape);
        return copy;
    }

    SelectShape _shape;
};

/// A query of one table, read into its row type; one-shot or live.
template<class Table>
class SelectQuery : public ShapedQuery<SelectQuery<Table>>
{
public:
    using Data = typename Table::Data;

    SelectQuery(SqlDatabase *database, Table table)
        : _database(database)
        , _table(std::move(table))
    {
    }

    [[nodiscard]] SelectQuery limit(int count) const
    {
        return this->refined([&](SelectShape &shape) { shape.setLimit(count); });
    }

    [[nodiscard]] QString sql() const
    {
        using namespace Qt::Literals::StringLiterals;
        return this->_shape.statement(u"SELECT "_s + _table.selectList() + u" FROM "_s + _table.fromClause());
    }

    [[nodiscard]] QCoro::Task<QList<Data>> get() const { return fetch(*this); }
    /// Runs the query at once on an open connection.
    [[nodiscard]] QList<Data> readOn(SqlConnection &connection) const
    {
        QList<Data> rows;
        connection.forEachRow(sql(), this->_shape.arguments(),
            [&](const SqlValue *values, int) { rows.append(_table.fromValues(values)); });
        return rows;
    }
    /// Absent for no row; a second matching row fails with SqlStateError.
    [[nodiscard]] QCoro::Task<std::optional<Data>> getSingleOrNull() const { return fetchSingle(*this); }

    [[nodiscard]] LiveQuery<QList<Data>> watch() const
    {
        auto reader = [query = *this](SqlConnection &connection) { return query.readOn(connection); };
        std::optional<FollowedListSource<Data>> source = followed();
        if (!source)
            return LiveQuery<QList<Data>>::reading(_database, { _table.actualTableName() }, reader);
        return LiveQuery<QList<Data>>::followedList(
            _database, source->tables, reader, std::move(source->shape), std::move(source->decode));
    }
    /// The query as a followed list reads it; none for a table without one text key.
    [[nodiscard]] std::optional<FollowedListSource<Data>> followed() const
    {
        const std::optional<ColumnDescription> key = followedKeyOf(_table);
        if (!key)
            return std::nullopt;
        auto shape = this->_shape.followedShape(
            key->qualifiedName(), QStringLiteral("NULL"), _table.selectList(), _table.fromClause());
        shape->mainTable = _table.actualTableName();
        shape->mainKey = key->qualifiedName();
        return FollowedListSource<Data> { _database, { _table.actualTableName() }, std::move(shape),
            [table = _table](const SqlValue *values) { return table.fromValues(values); } };
    }
    [[nodiscard]] LiveQuery<std::optional<Data>> watchSingleOrNull() const
    {
        return LiveQuery<std::optional<Data>>::reading(_database, { _table.actualTableName() },
            [query = *this](SqlConnection &connection) { return query.single(query.readOn(connection)); });
    }

private:
    static QCoro::Task<QList<Data>> fetch(SelectQuery query)
    {
        SqlConnection *connection = co_await query._database->openedConnection();
        co_return query.readOn(*connection);
    }

    static QCoro::Task<std::optional<Data>> fetchSingle(SelectQuery query)
    {
        auto read = fetch(query);
        co_return query.single(co_await std::move(read));
    }

    [[nodiscard]] std::optional<Data> single(const QList<Data> &rows) const
    {
        using namespace Qt::Literals::StringLiterals;
        if (rows.size() > 1)
            throw SqlStateError(u"Expected a single row from "_s + _table.actualTableName() + u", found "_s
                + QString::number(rows.size()) + u'.');
        return rows.isEmpty() ? std::nullopt : std::optional<Data>(rows.first());
    }

    SqlDatabase *_database;
    Table _table;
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
        , _key(followedKeyOf(table))
        , _columns(std::move(columns))
    {
    }

    /// The key of the joined table, by which a followed list matches written rows.
    [[nodiscard]] const std::optional<ColumnDescription> &followedKey() const { return _key; }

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
    std::optional<ColumnDescription> _key;
    std::array<ColumnDescription, N> _columns;
};

template<std::size_t N>
[[nodiscard]] std::optional<ColumnDescription> followedKeyOf(const JoinedTexts<N> &joined)
{
    return joined.followedKey();
}

/// A query of a main table left-joined with another on joined.key = main.reference. Each side
/// is read under its aliased name; a side whose columns are all NULL gives no row value.
template<class Main, class Joined>
class LeftJoinQuery : public ShapedQuery<LeftJoinQuery<Main, Joined>>
{
public:
    using Row = JoinedRow<typename Main::Data, typename Joined::Data>;

    LeftJoinQuery(SqlDatabase *database, Main main, Joined joined, const ColumnDescription &joinedKey,
        const ColumnDescription &mainReference)
        : _database(database)
        , _main(std::move(main))
        , _joined(std::move(joined))
        , _on(joinedKey.qualifiedName() + QStringLiteral(" = ") + mainReference.qualifiedName())
        , _reference(mainReference.qualifiedName())
    {
    }

    [[nodiscard]] QString sql() const
    {
        using namespace Qt::Literals::StringLiterals;
        return this->_shape.statement(u"SELECT "_s + _main.prefixedSelectList() + u", "_s
            + _joined.prefixedSelectList() + u" FROM "_s + _main.fromClause() + u" LEFT OUTER JOIN "_s
            + _joined.fromClause() + u" ON "_s + _on);
    }

    [[nodiscard]] QCoro::Task<QList<Row>> get() const { return fetch(*this); }
    [[nodiscard]] LiveQuery<QList<Row>> watch() const
    {
        using namespace Qt::Literals::StringLiterals;
        const QSet<QString> tables { _main.actualTableName(), _joined.actualTableName() };
        auto reader = [query = *this](SqlConnection &connection) { return query.readOn(connection); };
        std::optional<FollowedListSource<Row>> source = followed();
        if (!source)
            return LiveQuery<QList<Row>>::reading(_database, tables, reader);
        return LiveQuery<QList<Row>>::followedList(
            _database, tables, reader, std::move(source->shape), std::move(source->decode));
    }
    /// The query as a followed list reads it; none when either side lacks one text key.
    [[nodiscard]] std::optional<FollowedListSource<Row>> followed() const
    {
        using namespace Qt::Literals::StringLiterals;
        const std::optional<ColumnDescription> key = followedKeyOf(_main);
        if (!key || !followedKeyOf(_joined))
            return std::nullopt;
        auto shape = this->_shape.followedShape(key->qualifiedName(), _reference,
            _main.prefixedSelectList() + u", "_s + _joined.prefixedSelectList(),
            _main.fromClause() + u" LEFT OUTER JOIN "_s + _joined.fromClause() + u" ON "_s + _on);
        shape->mainTable = _main.actualTableName();
        shape->mainKey = key->qualifiedName();
        shape->joined = std::pair(_joined.actualTableName(), _reference);
        return FollowedListSource<Row> { _database, { _main.actualTableName(), _joined.actualTableName() },
            std::move(shape), [main = _main, joined = _joined](const SqlValue *values) {
                return rowOf(main, joined, values);
            } };
    }
    /// Runs the query at once on an open connection.
    [[nodiscard]] QList<Row> readOn(SqlConnection &connection) const
    {
        QList<Row> rows;
        connection.forEachRow(sql(), this->_shape.arguments(),
            [&](const SqlValue *values, int) { rows.append(rowOf(_main, _joined, values)); });
        return rows;
    }
    /// Live, each joined row converted as it is read.
    template<RowConversion F>
    [[nodiscard]] auto watchConverted(F convert) const
    {
        return watch().mapEach(std::move(convert));
    }

private:
    [[nodiscard]] static Row rowOf(const Main &main, const Joined &joined, const SqlValue *values)
    {
        const int mainWidth = int(main.columns().size());
        Row row { main.fromValues(values), std::nullopt };
        if (joined.anyNonNull(values + mainWidth))
            row.joined = joined.fromValues(values + mainWidth);
        return row;
    }

    static QCoro::Task<QList<Row>> fetch(LeftJoinQuery query)
    {
        SqlConnection *connection = co_await query._database->openedConnection();
        co_return query.readOn(*connection);
    }

    SqlDatabase *_database;
    Main _main;
    Joined _joined;
    QString _on;
    QString _reference;
};

} // namespace tovira
