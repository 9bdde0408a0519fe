#pragma once

#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/sql/written_rows.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tovira {

/// The query of a followed list, whatever its rows become.
struct FollowedListShape
{
    /// What follows SELECT up to the filter: the main row's key, the main row's reference to the
    /// joined row (or NULL), the ordering values, the columns a row is decoded from, then FROM.
    QString selected;
    SqlExpression filter;
    QString orderAndLimit;
    bool limited = false;
    int orderColumns = 0;
    QString mainTable;
    QString mainKey;
    /// The joined table and the main table's column that refers to its key.
    std::optional<std::pair<QString, QString>> joined;
};

/// One listener's read of a live list that follows the rows written. The first run reads the
/// whole list. A later run whose writes named their rows (by primary key) reads only those rows
/// again and takes them in place: a row changed where its ordering values are unchanged, a row
/// gone. Anything else (a row that is new to the list or changes place, a write that named no
/// rows, a list with a limit losing a row) reads the whole list again. Either way the result is
/// the list the whole query gives, up to the order of rows with equal ordering values.
///
/// `decode` makes a list row from a row's columns; it runs only for the rows read, so a
/// conversion folded into it (LiveQuery::mapEach) runs for the written rows alone.
template<class Row>
class FollowedListRead
{
public:
    using Decode = std::function<Row(const SqlValue *)>;

    FollowedListRead(std::shared_ptr<const FollowedListShape> shape, Decode decode)
        : _shape(std::move(shape))
        , _decode(std::move(decode))
    {
    }

    /// A reader that holds its state across runs, as LiveQuery::following makes them.
    [[nodiscard]] static std::function<QList<Row>(SqlConnection &, const WrittenRows &)> follower(
        std::shared_ptr<const FollowedListShape> shape, Decode decode)
    {
        auto read = std::make_shared<FollowedListRead>(std::move(shape), std::move(decode));
        return [read](SqlConnection &connection, const WrittenRows &written) {
            return read->run(connection, written);
        };
    }

    QList<Row> run(SqlConnection &connection, const WrittenRows &written)
    {
        if (_read && !written.isEverything()) {
            if (std::optional<QList<Row>> patched = patch(connection, written))
                return *patched;
        }
        return readAll(connection);
    }

private:
    struct Entry
    {
        QString key;
        QString reference;
    };
    /// A row read again: its place in the order is checked before it is taken.
    struct Fresh
    {
        Row row;
        Entry entry;
        std::vector<SqlValue> order;
    };

    [[nodiscard]] static Entry entryOf(const SqlValue *values) { return { textOf(values[0]), textOf(values[1]) }; }
    [[nodiscard]] const SqlValue *orderOf(const SqlValue *values) const { return values + 2; }
    /// The stored ordering values of row `at` (one flat array: no allocation per row).
    [[nodiscard]] std::vector<SqlValue>::iterator storedOrder(qsizetype at)
    {
        return _orders.begin() + at * _shape->orderColumns;
    }
    [[nodiscard]] static QString textOf(const SqlValue &value)
    {
        const auto *text = std::get_if<QString>(&value);
        return text ? *text : QString();
    }
    [[nodiscard]] int extraColumns() const { return 2 + _shape->orderColumns; }

    QList<Row> readAll(SqlConnection &connection)
    {
        _read = false;
        // Room for as many rows as the last read gave.
        QList<Row> rows;
        rows.reserve(_rows.size());
        std::vector<Entry> entries;
        entries.reserve(_entries.size());
        std::vector<SqlValue> orders;
        orders.reserve(_orders.size());
        const SqlExpression &filter = _shape->filter;
        const QString sql = QStringLiteral("SELECT ") + _shape->selected
            + (filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.sql())
            + _shape->orderAndLimit + u';';
        connection.forEachRow(sql, filter.arguments(), [&](const SqlValue *values, int) {
            entries.push_back(entryOf(values));
            orders.insert(orders.end(), orderOf(values), orderOf(values) + _shape->orderColumns);
            rows.append(_decode(values + extraColumns()));
        });
        _rows = rows;
        _entries = std::move(entries);
        _orders = std::move(orders);
        // Made now, with the read, so that a later write's patch does not wait for it.
        index();
        _read = true;
        return rows;
    }

    void index()
    {
        _at.clear();
        _at.reserve(qsizetype(_entries.size()));
        for (size_t i = 0; i < _entries.size(); ++i)
            _at.insert(_entries[i].key, qsizetype(i));
    }

    /// The rows of the written keys as the query now gives them, by key.
    void readRows(SqlConnection &connection, const QString &column, const QSet<QString> &keys,
        QHash<QString, Fresh> &fresh) const
    {
        QJsonArray list;
        for (const QString &key : keys)
            list.append(key);
        // One statement whatever the number of keys: they come as one bound list. The key list is
        // the only condition of the search, so that it goes by the keys' index; the list's own
        // filter is a column, since by it the planner would pick the filter's index and pass
        // over the clinic's every row.
        const SqlExpression &filter = _shape->filter;
        const QString kept = filter.isEmpty() ? QStringLiteral("1") : u'(' + filter.sql() + u')';
        QList<SqlValue> arguments = filter.arguments();
        arguments.append(SqlValue(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))));
        const QString sql = QStringLiteral("SELECT ") + kept + u", " + _shape->selected + QStringLiteral(" WHERE ")
            + column + QStringLiteral(" IN (SELECT \"value\" FROM json_each(?));");
        connection.forEachRow(sql, arguments, [&](const SqlValue *values, int) {
            if (!isTrue(values[0]))
                return;
            const SqlValue *row = values + 1;
            Entry entry = entryOf(row);
            const QString key = entry.key;
            fresh.insert(key,
                Fresh { _decode(row + extraColumns()), std::move(entry),
                    std::vector<SqlValue>(orderOf(row), orderOf(row) + _shape->orderColumns) });
        });
    }
    [[nodiscard]] static bool isTrue(const SqlValue &value)
    {
        const auto *number = std::get_if<qint64>(&value);
        return number && *number != 0;
    }

    std::optional<QList<Row>> patch(SqlConnection &connection, const WrittenRows &written)
    {
        QSet<QString> affected;
        QHash<QString, Fresh> fresh;
        for (auto it = written.tables().cbegin(); it != written.tables().cend(); ++it) {
            const bool main = it.key() == _shape->mainTable;
            if (!main && !(_shape->joined && it.key() == _shape->joined->first))
                continue;
            if (!*it)
                return std::nullopt;
            const QSet<QString> &keys = **it;
            if (keys.isEmpty())
                continue;
            if (main) {
                affected.unite(keys);
            } else {
                for (const Entry &entry : _entries) {
                    if (keys.contains(entry.reference))
                        affected.insert(entry.key);
                }
            }
            readRows(connection, main ? _shape->mainKey : _shape->joined->second, keys, fresh);
        }
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
            affected.insert(it.key());
        if (affected.isEmpty())
            return _rows;

        // The rows and entries change in place, without a copy of the list: a bail-out below makes
        // the caller read the whole list, which sets both anew.
        std::vector<bool> gone;
        for (const QString &key : std::as_const(affected)) {
            const auto at = _at.constFind(key);
            const auto now = fresh.constFind(key);
            if (at == _at.cend()) {
                if (now != fresh.cend())
                    return std::nullopt; // new to the list: its place needs the whole order
                continue;
            }
            if (now == fresh.cend()) {
                if (_shape->limited)
                    return std::nullopt; // the next row past the limit comes in
                gone.resize(_entries.size(), false);
                gone[size_t(*at)] = true;
                continue;
            }
            if (!std::equal(now->order.cbegin(), now->order.cend(), storedOrder(*at)))
                return std::nullopt;
            _rows[*at] = now->row;
            _entries[size_t(*at)] = now->entry;
            std::copy(now->order.cbegin(), now->order.cend(), storedOrder(*at));
        }
        if (!gone.empty()) {
            QList<Row> kept;
            std::vector<Entry> keptEntries;
            std::vector<SqlValue> keptOrders;
            kept.reserve(_rows.size());
            keptEntries.reserve(_entries.size());
            keptOrders.reserve(_orders.size());
            for (size_t i = 0; i < _entries.size(); ++i) {
                if (gone[i])
                    continue;
                kept.append(std::move(_rows[qsizetype(i)]));
                keptEntries.push_back(std::move(_entries[i]));
                const auto order = storedOrder(qsizetype(i));
                keptOrders.insert(keptOrders.end(), std::make_move_iterator(order),
                    std::make_move_iterator(order + _shape->orderColumns));
            }
            _rows = std::move(kept);
            _entries = std::move(keptEntries);
            _orders = std::move(keptOrders);
            index();
        }
        return _rows;
    }

    std::shared_ptr<const FollowedListShape> _shape;
    Decode _decode;
    bool _read = false;
    QList<Row> _rows;
    std::vector<Entry> _entries;
    std::vector<SqlValue> _orders;
    QHash<QString, qsizetype> _at;
};

} // namespace tovira
