#include "services/local_db/sql/followed_list_read.h"

#include "platform/threads/thread_pool_task.h"
#include "services/local_db/sql/sql_connection.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>

namespace tovira {

namespace {

Q_GLOBAL_STATIC(QThreadPool, piecesPool)

/// Rows per batch made apart: a list this short is made by the reading thread alone.
constexpr qsizetype rowsPerPiece = 2048;

[[nodiscard]] QString textOf(const SqlValue &value)
{
    const auto *text = std::get_if<QString>(&value);
    return text ? *text : QString();
}

[[nodiscard]] FollowedEntry entryOf(const SqlValue *values)
{
    return { textOf(values[0]), textOf(values[1]) };
}

[[nodiscard]] const SqlValue *orderOf(const SqlValue *values)
{
    return values + 2;
}

[[nodiscard]] bool isTrue(const SqlValue &value)
{
    const auto *number = std::get_if<qint64>(&value);
    return number && *number != 0;
}

/// A run of rows read whole, made into list rows apart from the others.
struct Piece
{
    std::shared_ptr<ListRows> rows;
    std::vector<FollowedEntry> entries;
    std::vector<SqlValue> orders;
    std::exception_ptr failure;
};

/// A row read again: its place in the order is checked before it is taken.
struct Fresh
{
    /// Its place among the rows read again.
    qsizetype row;
    FollowedEntry entry;
    std::vector<SqlValue> order;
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

[[nodiscard]] Piece pieceOf(const RowBatch &batch, const ListRows &prototype, int orderColumns)
{
    Piece piece;
    try {
        piece.rows = prototype.made();
        piece.rows->reserve(batch.rowCount());
        piece.entries.reserve(size_t(batch.rowCount()));
        piece.orders.reserve(size_t(batch.rowCount()) * size_t(orderColumns));
        batch.forEachRow([&](const SqlValue *values, int) {
            piece.entries.push_back(entryOf(values));
            piece.orders.insert(piece.orders.end(), orderOf(values), orderOf(values) + orderColumns);
            piece.rows->appendDecoded(orderOf(values) + orderColumns);
        });
    } catch (...) {
        piece.failure = std::current_exception();
    }
    return piece;
}

/// The rows of the written keys as the query now gives them, by key.
void readRows(SqlConnection &connection, const FollowedListShape &shape, const QString &column,
    const QSet<QString> &keys, ListRows &freshRows, QHash<QString, Fresh> &fresh)
{
    const int extraColumns = 2 + shape.orderColumns;
    forEachKeyedRow(connection, shape, column, keys, [&](const SqlValue *row, bool kept) {
        if (!kept)
            return;
        FollowedEntry entry = entryOf(row);
        const QString key = entry.key;
        freshRows.appendDecoded(row + extraColumns);
        fresh.insert(key,
            Fresh { freshRows.size() - 1, std::move(entry),
                std::vector<SqlValue>(orderOf(row), orderOf(row) + shape.orderColumns) });
    });
}

} // namespace

void forEachKeyedRow(SqlConnection &connection, const FollowedListShape &shape, const QString &column,
    const QSet<QString> &keys, const std::function<void(const SqlValue *values, bool kept)> &onRow)
{
    QJsonArray list;
    for (const QString &key : keys)
        list.append(key);
    // One statement whatever the number of keys: they come as one bound list. The key list is
    // the only condition of the search, so that it goes by the keys' index; the list's own
    // filter is a column, since by it the planner would pick the filter's index and pass
    // over the clinic's every row.
    const SqlExpression &filter = shape.filter;
    const QString kept = filter.isEmpty() ? QStringLiteral("1") : u'(' + filter.sql() + u')';
    QList<SqlValue> arguments = filter.arguments();
    arguments.append(SqlValue(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))));
    const QString sql = QStringLiteral("SELECT ") + kept + u", " + shape.selected + QStringLiteral(" WHERE ")
        + column + QStringLiteral(" IN (SELECT \"value\" FROM json_each(?));");
    connection.forEachRow(
        sql, arguments, [&](const SqlValue *values, int) { onRow(values + 1, isTrue(values[0])); });
}

QThreadPool *followedListPieces()
{
    // The reading thread steps the statement and the rest of the machine makes the rows, up to
    // three threads: the process has four allocator heaps, and the reading and interface threads
    // allocate too.
    static std::once_flag sized;
    std::call_once(sized, [] {
        piecesPool()->setObjectName(QStringLiteral("followed list rows"));
        piecesPool()->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    });
    return piecesPool();
}

FollowedListRead::FollowedListRead(
    std::shared_ptr<const FollowedListShape> shape, std::shared_ptr<const ListRows> rows)
    : _shape(std::move(shape))
    , _prototype(std::move(rows))
{
}

FollowedListRead::~FollowedListRead() = default;

std::any FollowedListRead::run(SqlConnection &connection, const WrittenRows &written)
{
    if (!_read || written.isEverything() || !patch(connection, written))
        readAll(connection);
    return _rows->list();
}

std::vector<SqlValue>::iterator FollowedListRead::storedOrder(qsizetype at)
{
    return _orders.begin() + at * _shape->orderColumns;
}

void FollowedListRead::readAll(SqlConnection &connection)
{
    _read = false;
    const SqlExpression &filter = _shape->filter;
    const QString sql = QStringLiteral("SELECT ") + _shape->selected
        + (filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.sql()) + _shape->orderAndLimit
        + u';';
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
                last = pieceOf(batch, *_prototype, orderColumns);
                return;
            }
            made.push_back(startOnPool(followedListPieces(),
                [full = std::exchange(batch, spares->take()), prototype = _prototype, orderColumns,
                    spares]() mutable {
                    Piece piece = pieceOf(full, *prototype, orderColumns);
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

    qsizetype count = 0;
    for (const Piece &piece : pieces) {
        if (piece.failure)
            std::rethrow_exception(piece.failure);
        count += piece.rows->size();
    }
    std::shared_ptr<ListRows> rows = _prototype->made();
    std::vector<FollowedEntry> entries;
    std::vector<SqlValue> orders;
    rows->reserve(count);
    entries.reserve(size_t(count));
    orders.reserve(size_t(count) * size_t(orderColumns));
    for (Piece &piece : pieces) {
        rows->appendAll(*piece.rows);
        std::move(piece.entries.begin(), piece.entries.end(), std::back_inserter(entries));
        std::move(piece.orders.begin(), piece.orders.end(), std::back_inserter(orders));
    }
    _rows = std::move(rows);
    _entries = std::move(entries);
    _orders = std::move(orders);
    _read = true;
}

QHash<QString, qsizetype> FollowedListRead::placesOf(const QSet<QString> &keys) const
{
    // One pass over the list costs a patch less than an index of every key costs each whole
    // read (and its memory).
    QHash<QString, qsizetype> places;
    places.reserve(keys.size());
    for (size_t i = 0; i < _entries.size() && places.size() < keys.size(); ++i) {
        if (keys.contains(_entries[i].key))
            places.insert(_entries[i].key, qsizetype(i));
    }
    return places;
}

bool FollowedListRead::patch(SqlConnection &connection, const WrittenRows &written)
{
    QSet<QString> affected;
    QHash<QString, Fresh> fresh;
    const std::shared_ptr<ListRows> freshRows = _prototype->made();
    for (auto it = written.tables().cbegin(); it != written.tables().cend(); ++it) {
        const bool main = it.key() == _shape->mainTable;
        if (!main && !(_shape->joined && it.key() == _shape->joined->first))
            continue;
        if (!*it)
            return false;
        const QSet<QString> &keys = **it;
        if (keys.isEmpty())
            continue;
        if (main) {
            affected.unite(keys);
        } else {
            for (const FollowedEntry &entry : _entries) {
                if (keys.contains(entry.reference))
                    affected.insert(entry.key);
            }
        }
        readRows(connection, *_shape, main ? _shape->mainKey : _shape->joined->second, keys, *freshRows, fresh);
    }
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        affected.insert(it.key());
    if (affected.isEmpty())
        return true;

    // The rows and entries change in place, without a copy of the list: a bail-out below makes
    // the caller read the whole list, which sets both anew.
    std::vector<bool> gone;
    const QHash<QString, qsizetype> places = placesOf(affected);
    for (const QString &key : std::as_const(affected)) {
        const auto at = places.constFind(key);
        const auto now = fresh.constFind(key);
        if (at == places.cend()) {
            if (now != fresh.cend())
                return false; // new to the list: its place needs the whole order
            continue;
        }
        if (now == fresh.cend()) {
            if (_shape->limited)
                return false; // the next row past the limit comes in
            gone.resize(_entries.size(), false);
            gone[size_t(*at)] = true;
            continue;
        }
        if (!std::equal(now->order.cbegin(), now->order.cend(), storedOrder(*at)))
            return false;
        _rows->take(*at, *freshRows, now->row);
        _entries[size_t(*at)] = now->entry;
        std::copy(now->order.cbegin(), now->order.cend(), storedOrder(*at));
    }
    if (!gone.empty()) {
        std::vector<FollowedEntry> keptEntries;
        std::vector<SqlValue> keptOrders;
        keptEntries.reserve(_entries.size());
        keptOrders.reserve(_orders.size());
        for (size_t i = 0; i < _entries.size(); ++i) {
            if (gone[i])
                continue;
            keptEntries.push_back(std::move(_entries[i]));
            const auto order = storedOrder(qsizetype(i));
            keptOrders.insert(keptOrders.end(), std::make_move_iterator(order),
                std::make_move_iterator(order + _shape->orderColumns));
        }
        _rows->drop(gone);
        _entries = std::move(keptEntries);
        _orders = std::move(keptOrders);
    }
    return true;
}

} // namespace tovira
