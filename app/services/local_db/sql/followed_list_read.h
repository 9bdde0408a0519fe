#pragma once

#include "platform/threads/thread_pool_task.h"
#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/sql/written_rows.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QFuture>

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovira {

/// The threads that make a long followed list's rows while its statement steps on.
[[nodiscard]] QThreadPool *followedListPieces();

/// The query of a followed list, whatever its rows become.
struct FollowedListShape
{
    /// What follows SELECT up to the filter: the main row's key, the main row's reference to the
    /// joined row (or NULL), the ordering values, the columns a row is decoded from, then FROM.
    QString selected;
    SqlExpression filter;
    QString orderAndLimit;
    bool limited = false;
    /// The LIMIT's count, when there is one.
    std::optional<int> rowLimit;
    int orderColumns = 0;
    /// The ordering columns by name, and whether each sorts descending.
    QStringList orderNames;
    QList<bool> orderDescending;
    QString mainTable;
    QString mainKey;
    /// The joined table and the main table's column that refers to its key.
    std::optional<std::pair<QString, QString>> joined;
};

/// A conversion that may be folded into a list's row decoding, which runs on several threads at
/// once: a function, or a lambda that captures nothing. Holding no state, it has none to share
/// between those threads; whatever it needs comes with the row.
template<class F>
concept RowConversion = (std::is_class_v<F> && std::is_empty_v<F>)
    || (std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>);

/// One listener's read of a live list that follows the rows written. The first run reads the
/// whole list. A later run whose writes named their rows (by primary key) reads only those rows
/// again and takes them in place: a row changed where its ordering values are unchanged, a row
/// gone. Anything else (a row that is new to the list or changes place, a write that named no
/// rows, a list with a limit losing a row) reads the whole list again. Either way the result is
/// the list the whole query gives, up to the order of rows with equal ordering values.
///
/// `decode` makes a list row from a row's columns; it runs only for the rows read, so a
/// conversion folded into it (LiveQuery::mapEach) runs for the written rows alone. It runs on
/// several threads at once over a long list, so it must not change shared state; the
/// conversions folded in are RowConversions for that reason.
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

    [[nodiscard]] static Entry entryOf(const SqlValue *values)
    {
        return { textOf(values[0]), textOf(values[1]) };
    }
    [[nodiscard]] static const SqlValue *orderOf(const SqlValue *values) { return values + 2; }
    /// Rows per batch made apart: a list this short is made by the reading thread alone.
    static constexpr qsizetype rowsPerPiece = 2048;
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

    /// A run of rows read whole, made into list rows apart from the others.
    struct Piece
    {
        QList<Row> rows;
        std::vector<Entry> entries;
        std::vector<SqlValue> orders;
        std::exception_ptr failure;
    };

    /// Batches made into rows, to be filled again.
    class SpareBatches
    {
    public:
        [[nodiscard]] RowBatch take()
        {
            const std::lock_guard lock(_mutex);
            if (_spare.empty())
                return RowBatch();
            RowBatch batch = std::move(_spare.back());
            _spare.pop_back();
            return batch;
        }
        void give(RowBatch batch)
        {
            const std::lock_guard lock(_mutex);
            _spare.push_back(std::move(batch));
        }

    private:
        std::mutex _mutex;
        std::vector<RowBatch> _spare;
    };

    [[nodiscard]] static Piece pieceOf(const RowBatch &batch, const Decode &decode, int orderColumns)
    {
        Piece piece;
        try {
            piece.rows.reserve(batch.rowCount());
            piece.entries.reserve(size_t(batch.rowCount()));
            piece.orders.reserve(size_t(batch.rowCount()) * size_t(orderColumns));
            batch.forEachRow([&](const SqlValue *values, int) {
                piece.entries.push_back(entryOf(values));
                piece.orders.insert(piece.orders.end(), orderOf(values), orderOf(values) + orderColumns);
                piece.rows.append(decode(orderOf(values) + orderColumns));
            });
        } catch (...) {
            piece.failure = std::current_exception();
        }
        return piece;
    }

    QList<Row> readAll(SqlConnection &connection)
    {
        _read = false;
        const SqlExpression &filter = _shape->filter;
        const QString sql = QStringLiteral("SELECT ") + _shape->selected
            + (filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.sql())
            + _shape->orderAndLimit + u';';
        // A long list's rows are made (their strings, their records: most of the read) on other
        // threads, a batch at a time, while the statement steps on; the last batch, and so a
        // short list whole, is made here. A batch made into rows comes back to be filled again:
        // its memory is the process's already, where a fresh one would fault in page by page.
        const int orderColumns = _shape->orderColumns;
        std::vector<QFuture<Piece>> made;
        Piece last;
        const auto spares = std::make_shared<SpareBatches>();
        try {
            connection.forEachRowBatch(sql, filter.arguments(), rowsPerPiece, [&](RowBatch &batch, bool end) {
                if (end) {
                    last = pieceOf(batch, _decode, orderColumns);
                    return;
                }
                made.push_back(startOnPool(followedListPieces(),
                    [full = std::exchange(batch, spares->take()), decode = _decode, orderColumns,
                        spares]() mutable {
                        Piece piece = pieceOf(full, decode, orderColumns);
                        spares->give(std::move(full));
                        return piece;
                    }));
            });
        } catch (...) {
            for (QFuture<Piece> &piece : made)
                piece.waitForFinished();
            throw;
        }
        std::vector<Piece> pieces;
        pieces.reserve(made.size() + 1);
        for (QFuture<Piece> &piece : made)
            piece.waitForFinished();
        takenOver();
        for (QFuture<Piece> &piece : made)
            pieces.push_back(piece.takeResult());
        handedOver();
        pieces.push_back(std::move(last));

        QList<Row> rows;
        std::vector<Entry> entries;
        std::vector<SqlValue> orders;
        qsizetype count = 0;
        for (const Piece &piece : pieces) {
            if (piece.failure)
                std::rethrow_exception(piece.failure);
            count += piece.rows.size();
        }
        rows.reserve(count);
        entries.reserve(size_t(count));
        orders.reserve(size_t(count) * size_t(orderColumns));
        for (Piece &piece : pieces) {
            rows.append(std::move(piece.rows));
            std::move(piece.entries.begin(), piece.entries.end(), std::back_inserter(entries));
            std::move(piece.orders.begin(), piece.orders.end(), std::back_inserter(orders));
        }
        _rows = rows;
        _entries = std::move(entries);
        _orders = std::move(orders);
        _read = true;
        return rows;
    }

    /// Where the rows of these keys stand in the list. One pass over the list costs a patch less
    /// than an index of every key costs each whole read (and its memory).
    [[nodiscard]] QHash<QString, qsizetype> placesOf(const QSet<QString> &keys) const
    {
        QHash<QString, qsizetype> places;
        places.reserve(keys.size());
        for (size_t i = 0; i < _entries.size() && places.size() < keys.size(); ++i) {
            if (keys.contains(_entries[i].key))
                places.insert(_entries[i].key, qsizetype(i));
        }
        return places;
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
        const QString sql = QStringLiteral("SELECT ") + kept + u", " + _shape->selected
            + QStringLiteral(" WHERE ") + column
            + QStringLiteral(" IN (SELECT \"value\" FROM json_each(?));");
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
        const QHash<QString, qsizetype> places = placesOf(affected);
        for (const QString &key : std::as_const(affected)) {
            const auto at = places.constFind(key);
            const auto now = fresh.constFind(key);
            if (at == places.cend()) {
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
        }
        return _rows;
    }

    std::shared_ptr<const FollowedListShape> _shape;
    Decode _decode;
    bool _read = false;
    QList<Row> _rows;
    std::vector<Entry> _entries;
    std::vector<SqlValue> _orders;
};

} // namespace tovira
