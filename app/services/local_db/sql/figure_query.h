#pragma once

#include "services/local_db/sql/live_query.h"
#include "services/local_db/sql/sql_database.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/sql/table_description.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace tovira {

/// A query of figures over one table: aggregates (COUNT, TOTAL) with a filter and an optional
/// grouping, computed by the engine so that no row is read into the program to be counted.
/// The result columns are read as raw values; one-shot or live.
class FigureQuery
{
public:
    /// `aggregates` is the select list; its values are bound before the filter's.
    FigureQuery(SqlDatabase *database, const TableDescription &table, SqlExpression aggregates)
        : _database(database)
        , _tableName(table.actualTableName())
        , _from(table.fromClause())
        , _aggregates(std::move(aggregates))
    {
    }

    [[nodiscard]] FigureQuery where(const SqlExpression &filter) const
    {
        FigureQuery copy = *this;
        copy._filter = copy._filter && filter;
        return copy;
    }
    /// GROUP BY the expression, the groups ordered by `order`.
    [[nodiscard]] FigureQuery groupBy(const QString &expression, const QString &order) const
    {
        FigureQuery copy = *this;
        copy._groupBy = expression;
        copy._orderBy = order;
        return copy;
    }

    [[nodiscard]] QString sql() const
    {
        using namespace Qt::Literals::StringLiterals;
        QString sql = u"SELECT "_s + _aggregates.sql() + u" FROM "_s + _from;
        if (!_filter.isEmpty())
            sql += u" WHERE "_s + _filter.sql();
        if (!_groupBy.isEmpty())
            sql += u" GROUP BY "_s + _groupBy;
        if (!_orderBy.isEmpty())
            sql += u" ORDER BY "_s + _orderBy;
        return sql + u';';
    }
    [[nodiscard]] QList<SqlValue> arguments() const { return _aggregates.arguments() + _filter.arguments(); }
    [[nodiscard]] const QString &tableName() const { return _tableName; }

    /// Runs the query at once on an open connection.
    [[nodiscard]] std::vector<SqlRow> readOn(SqlConnection &connection) const
    {
        return connection.select(sql(), arguments());
    }
    /// The rows once, as committed when the read starts.
    [[nodiscard]] QCoro::Task<std::vector<SqlRow>> get() const { return fetch(*this); }
    /// The first column of the first row as a count (0 without a row).
    [[nodiscard]] QCoro::Task<qint64> count() const { return fetchCount(*this); }
    /// The count, run again after every write to the table, on the reading connection: a count
    /// over a large clinic would hold the interface thread.
    [[nodiscard]] LiveQuery<qint64> watchCount() const
    {
        return LiveQuery<qint64>::reading(_database, { _tableName },
            [query = *this](SqlConnection &connection) { return firstInteger(query.readOn(connection)); });
    }

    /// A live figure whose query is made again at every run (its bounds may follow the clock),
    /// read on the reading connection like the count.
    template<class T>
    [[nodiscard]] static LiveQuery<T> watchMade(SqlDatabase *database, const QString &tableName,
        std::function<FigureQuery()> make, std::function<T(const std::vector<SqlRow> &)> read)
    {
        return LiveQuery<T>::reading(database, { tableName },
            [make, read](SqlConnection &connection) { return read(make().readOn(connection)); });
    }

private:
    // A figure over a large clinic is a pass over many rows: it is read on the reading
    // connection, off the interface thread, like the live ones.
    static QCoro::Task<std::vector<SqlRow>> fetch(FigureQuery query)
    {
        auto read = query._database->readAway<std::vector<SqlRow>>(
            [query](SqlConnection &connection) { return query.readOn(connection); });
        co_return co_await std::move(read);
    }
    static QCoro::Task<qint64> fetchCount(FigureQuery query)
    {
        auto read = fetch(query);
        const std::vector<SqlRow> rows = co_await std::move(read);
        co_return firstInteger(rows);
    }

public:
    [[nodiscard]] static qint64 firstInteger(const std::vector<SqlRow> &rows)
    {
        if (rows.empty() || rows.front().size() == 0)
            return 0;
        const auto *value = std::get_if<qint64>(&rows.front().at(0));
        return value ? *value : 0;
    }

private:
    SqlDatabase *_database;
    QString _tableName;
    QString _from;
    SqlExpression _aggregates;
    SqlExpression _filter;
    QString _groupBy;
    QString _orderBy;
};

} // namespace tovira
