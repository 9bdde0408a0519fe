/*
 * Feeds a live list that is read page by page and kept current as the database is written. Each
 * listen call sets up a reader, a pager and a LiveListener; a trigger, be it for a write or for
 * the pager wanting more, leads to PagedListRead::run, and the resulting page goes to the
 * listener's callback. Between runs the reader keeps the rows read so far, so it can patch written
 * rows in place, read on after the last one, or start again when patching won't do. That state has
 * no lock, so the runs of one listener must not overlap.
 */
#include "services/local_db/paged_list.h"

#include "services/local_db/sql/followed_list_read.h"
#include "services/local_db/sql/live_listener.h"
#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_database.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace tovira {

namespace {

/// One listener's read of a paged live list (see PagedLiveQuery).
class PagedListRead
{
public:
    // Starts with an empty list made from the prototype, so that run can ask for its size before
    // anything was read.
    PagedListRead(std::shared_ptr<const FollowedListShape> shape, std::shared_ptr<const ListRows> prototype,
        std::shared_ptr<ListPager> pager)
        : _shape(std::move(shape))
        , _prototype(std::move(prototype))
        , _pager(std::move(pager))
        , _rows(_prototype->made())
    {
    }

    // Brings the rows up to date, then tops them up to the number wanted. With 100 rows loaded and
    // 150 wanted, a patch that drops 2 leaves 98, and readNext is asked for 52.
    PagedFeed::Page run(SqlConnection &connection, const WrittenRows &written)
    {
        const qsizetype loaded = _rows->size();
        const qsizetype wanted = capped(_pager->wanted());
        if (!_read || written.isEverything()) {
            // The larger of the two numbers is read, so a full reread doesn't shorten a list that
            // has already grown.
            readFirst(connection, std::max(wanted, loaded));
        } else if (!written.isEmpty() && !patch(connection, written)) {
            // The patch failed, so the rows held can't be relied on. As many are read again as
            // were loaded, but at least one page, which keeps a short list from being refilled
            // with too few rows.
            readFirst(connection, capped(std::max(loaded, ListPager::pageRows)));
        }
        if (!_complete && _rows->size() < wanted)
            readNext(connection, wanted - _rows->size());
        return { _rows->list(), _complete, _pager };
    }

private:
    // What patch needs to know of a row read: its own key in the main table and the key of the
    // joined row it refers to. A value that isn't text, such as NULL, is kept as an empty string.
    struct Entry
    {
        QString key;
        QString reference;
    };
    // Three parallel parts: row i has entries[i] and the orderColumns() values of orders that
    // start at i * orderColumns().
    struct Read
    {
        std::shared_ptr<ListRows> rows;
        std::vector<Entry> entries;
        std::vector<SqlValue> orders;
        bool more = false;
    };

    [[nodiscard]] int orderColumns() const { return _shape->orderColumns; }
    /// No more rows than the query's own limit.
    [[nodiscard]] qsizetype capped(qsizetype rows) const
    {
        return _shape->rowLimit ? std::min(rows, qsizetype(*_shape->rowLimit)) : rows;
    }
    /// Nothing more to read: the query gave no more rows, or its limit is reached.
    [[nodiscard]] bool completeAfter(const Read &read) const
    {
        // Counts _rows, so the rows just read must already have been put there. Under a limit of
        // 200, reading 50 rows after 150 completes the list even when the table holds more.
        return !read.more || (_shape->rowLimit && _rows->size() >= *_shape->rowLimit);
    }
    [[nodiscard]] static QString textOf(const SqlValue &value)
    {
        const auto *text = std::get_if<QString>(&value);
        return text ? *text : QString();
    }

    [[nodiscard]] QString orderBy() const
    {
        QStringList terms;
        for (int i = 0; i < orderColumns(); ++i)
            terms.append(_shape->orderNames.at(i) + (_shape->orderDescending.at(i) ? u" DESC" : u" ASC"));
        return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }

    /// The rows after `order` (the ordering values of a row) in the list's order: the first
    /// column's bound alone lets an index of it serve, the rest settles rows of equal values.
    [[nodiscard]] SqlExpression after(const SqlValue *order) const
    {
        // Built from the last column outwards. For a ascending and b descending after the row (5,
        // 'x'), it gives a >= 5 AND (a > 5 OR (a = 5 AND b < 'x')). A row equal in every column is
        // not "after", so the ordering has to tell any two rows apart.
        SqlExpression rest;
        for (int i = orderColumns() - 1; i >= 0; --i) {
            const QString &name = _shape->orderNames.at(i);
            const QString beyond
                = _shape->orderDescending.at(i) ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
            const SqlExpression strictly(name + beyond, { order[i] });
            rest = rest.isEmpty()
                ? strictly
                : (strictly || (SqlExpression(name + QStringLiteral(" = ?"), { order[i] }) && rest));
        }
        const QString atMost
            = _shape->orderDescending.at(0) ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?");
        return SqlExpression(_shape->orderNames.at(0) + atMost, { order[0] }) && rest;
    }

    /// At most `limit` rows of the query narrowed by `narrowed`; `more` when there are others.
    [[nodiscard]] Read read(SqlConnection &connection, const SqlExpression &narrowed, qsizetype limit) const
    {
        const SqlExpression filter = _shape->filter && narrowed;
        // One row more than the limit is asked for: with a limit of 50, a 51st row only sets
        // `more` and is not kept. The selected text also has to carry the FROM part, as WHERE
        // follows it directly.
        const QString sql = QStringLiteral("SELECT ") + _shape->selected
            + (filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.sql()) + orderBy()
            + QStringLiteral(" LIMIT ") + QString::number(limit + 1) + u';';
        Read result;
        result.rows = _prototype->made();
        connection.forEachRow(sql, filter.arguments(), [&](const SqlValue *values, int) {
            if (result.rows->size() == limit) {
                result.more = true;
                return;
            }
            // Each result row is laid out as key, reference, the ordering values, then the columns
            // that the row type decodes.
            result.entries.push_back({ textOf(values[0]), textOf(values[1]) });
            result.orders.insert(result.orders.end(), values + 2, values + 2 + orderColumns());
            result.rows->appendDecoded(values + 2 + orderColumns());
        });
        return result;
    }

    /// The rows of these keys that the query gives.
    [[nodiscard]] Read readKeys(SqlConnection &connection, const QSet<QString> &keys) const
    {
        Read result;
        result.rows = _prototype->made();
        // Rows that come back as not kept are left out, and patch takes a key missing from the
        // result as a row that has gone from the list.
        forEachKeyedRow(connection, *_shape, _shape->mainKey, keys, [&](const SqlValue *row, bool kept) {
            if (!kept)
                return;
            result.entries.push_back({ textOf(row[0]), textOf(row[1]) });
            result.orders.insert(result.orders.end(), row + 2, row + 2 + orderColumns());
            result.rows->appendDecoded(row + 2 + orderColumns());
        });
        return result;
    }

    void readFirst(SqlConnection &connection, qsizetype rows)
    {
        Read first = read(connection, {}, rows);
        _rows = std::move(first.rows);
        _entries = std::move(first.entries);
        _orders = std::move(first.orders);
        _complete = completeAfter(first);
        _read = true;
    }

    void readNext(SqlConnection &connection, qsizetype rows)
    {
        // Without a last row there is nothing to read on from, so the list starts at its
        // beginning.
        if (_rows->size() == 0) {
            readFirst(connection, rows);
            return;
        }
        // The last row's ordering values are the tail of _orders: with 50 rows and 2 ordering
        // columns they start at index 98 of 100.
        Read next = read(connection, after(&_orders[_orders.size() - size_t(orderColumns())]), rows);
        _rows->appendAll(*next.rows);
        std::move(next.entries.begin(), next.entries.end(), std::back_inserter(_entries));
        std::move(next.orders.begin(), next.orders.end(), std::back_inserter(_orders));
        _complete = completeAfter(next);
    }

    /// SQLite's order of two stored values: NULL, then numbers, then texts by their bytes.
    [[nodiscard]] static int compare(const SqlValue &a, const SqlValue &b)
    {
        const auto rank = [](const SqlValue &v) {
            return isNull(v) ? 0 : std::holds_alternative<QString>(v) ? 2 : 1;
        };
        if (rank(a) != rank(b))
            return rank(a) < rank(b) ? -1 : 1;
        if (rank(a) == 0)
            return 0;
        if (rank(a) == 2) {
            // Compared as UTF-8 because QString compares UTF-16 units, which puts characters
            // beyond U+FFFF before U+FF5E, while their UTF-8 bytes come after it.
            const QByteArray x = std::get<QString>(a).toUtf8();
            const QByteArray y = std::get<QString>(b).toUtf8();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const auto number = [](const SqlValue &v) {
            const auto *whole = std::get_if<qint64>(&v);
            return whole ? double(*whole) : std::get<double>(v);
        };
        // Two integers are compared as such: as doubles, 9007199254740993 and 9007199254740992
        // would be equal.
        if (std::holds_alternative<qint64>(a) && std::holds_alternative<qint64>(b))
            return std::get<qint64>(a) < std::get<qint64>(b)
                ? -1
                : (std::get<qint64>(b) < std::get<qint64>(a) ? 1 : 0);
        return number(a) < number(b) ? -1 : (number(b) < number(a) ? 1 : 0);
    }
    /// Whether a row of ordering values `order` comes after the last row read.
    [[nodiscard]] bool beyondLast(const SqlValue *order) const
    {
        // Needs at least one row read. The first column that differs decides: when it is
        // descending and the last row has 10, a row with 8 lies beyond.
        const SqlValue *last = &_orders[_orders.size() - size_t(orderColumns())];
        for (int i = 0; i < orderColumns(); ++i) {
            const int c = compare(order[i], last[i]);
            if (c != 0)
                return _shape->orderDescending.at(i) ? c < 0 : c > 0;
        }
        return false;
    }

    /// Takes the written rows in place where they keep their place; false when the rows read so
    /// far must be read again (a row new among them, or one that moved).
    bool patch(SqlConnection &connection, const WrittenRows &written)
    {
        QSet<QString> mainKeys;
        for (auto it = written.tables().cbegin(); it != written.tables().cend(); ++it) {
            const bool main = it.key() == _shape->mainTable;
            if (!main && !(_shape->joined && it.key() == _shape->joined->first))
                continue;
            // The table was written but the keys aren't known, so there is nothing to patch by.
            if (!*it)
                return false;
            if (main) {
                mainKeys.unite(**it);
                continue;
            }
            // A joined row changes the rows read that refer to it; rows further on are not read.
            for (const Entry &entry : _entries) {
                if ((*it)->contains(entry.reference))
                    mainKeys.insert(entry.key);
            }
        }
        // None of the writes touches a row of this list that was read, so the rows stand as they
        // are.
        if (mainKeys.isEmpty())
            return true;
        if (mainKeys.size() > WrittenRows::keyLimit)
            return false;

        const Read fresh = readKeys(connection, mainKeys);

        // Where each written row stands in the list; the search ends early once every key has been
        // found.
        QHash<QString, qsizetype> places;
        for (size_t i = 0; i < _entries.size() && places.size() < mainKeys.size(); ++i) {
            if (mainKeys.contains(_entries[i].key))
                places.insert(_entries[i].key, qsizetype(i));
        }
        QSet<QString> seen;
        for (qsizetype f = 0; f < fresh.rows->size(); ++f) {
            const Entry &entry = fresh.entries[size_t(f)];
            const SqlValue *order = &fresh.orders[size_t(f) * size_t(orderColumns())];
            seen.insert(entry.key);
            const auto at = places.constFind(entry.key);
            // The row is not among those read: it is either new or further on. The size check
            // comes before beyondLast, which reads the last row's values.
            if (at == places.cend()) {
                // Beyond the rows read it is met when the list is read on; among them it needs
                // its place.
                if (!_complete && _rows->size() != 0 && beyondLast(order))
                    continue;
                return false;
            }
            // Changed ordering values may mean another place in the list, so that is left to a
            // full reread.
            const SqlValue *stored = &_orders[size_t(*at) * size_t(orderColumns())];
            if (!std::equal(order, order + orderColumns(), stored))
                return false;
        }
        // Every check passed: take the rows, and drop those the query no longer gives.
        for (qsizetype f = 0; f < fresh.rows->size(); ++f) {
            const auto at = places.constFind(fresh.entries[size_t(f)].key);
            if (at == places.cend())
                continue;
            // The ordering values were found equal above, so _orders needs no update here.
            _rows->take(*at, *fresh.rows, f);
            _entries[size_t(*at)] = fresh.entries[size_t(f)];
        }
        // Written rows that were in the list but that the query no longer returns: deleted ones,
        // or ones its filter now excludes.
        std::vector<qsizetype> gone;
        for (auto it = places.cbegin(); it != places.cend(); ++it) {
            if (!seen.contains(it.key()))
                gone.push_back(*it);
        }
        // Under a limit the row past it comes in for one gone.
        if (!gone.empty() && _shape->rowLimit)
            return false;
        // Removed from the highest place down, so the places still to come stay right: removing 3
        // before 7 would shift row 7 to 6.
        std::sort(gone.begin(), gone.end(), std::greater<>());
        for (const qsizetype at : gone) {
            _rows->removeAt(at);
            _entries.erase(_entries.begin() + at);
            const auto first = _orders.begin() + at * orderColumns();
            _orders.erase(first, first + orderColumns());
        }
        return true;
    }

    std::shared_ptr<const FollowedListShape> _shape;
    std::shared_ptr<const ListRows> _prototype;
    std::shared_ptr<ListPager> _pager;
    bool _read = false;
    bool _complete = false;
    // _rows, _entries and _orders describe the same rows in the same order; whatever adds or
    // removes a row has to change all three.
    std::shared_ptr<ListRows> _rows;
    std::vector<Entry> _entries;
    std::vector<SqlValue> _orders;
};

} // namespace

PagedFeed::PagedFeed(SqlDatabase *database, QSet<QString> tables, std::shared_ptr<const FollowedListShape> shape,
    std::shared_ptr<const ListRows> rows)
    : _database(database)
    , _tables(std::move(tables))
    , _shape(std::move(shape))
    , _rows(std::move(rows))
{
}

Subscription PagedFeed::listen(
    std::function<void(const Page &)> onData, std::function<void(std::exception_ptr)> onError) const
{
    // Shared by the reader, which asks it how many rows are wanted, and by each page delivered,
    // through which the receiver can reach it.
    auto pager = std::make_shared<ListPager>();
    auto read = std::make_shared<PagedListRead>(_shape, _rows, pager);
    SqlDatabase *database = _database;
    // The runner holds the reader, so its rows last from one run to the next. The database is held
    // as a plain pointer and has to outlive the listening.
    LiveListener::Runner runner = [database, read](const WrittenRows &written) {
        return database->readAway(std::function<std::any(SqlConnection &)>(
            [read, written](SqlConnection &connection) { return std::any(read->run(connection, written)); }));
    };
    std::function<void(const std::any &)> delivered;
    if (onData) {
        delivered = [onData = std::move(onData)](const std::any &page) { onData(std::any_cast<const Page &>(page)); };
    }
    auto listener = std::make_shared<LiveListener>(
        database, _tables, std::move(runner), LiveListenerCallbacks { std::move(delivered), std::move(onError), {} });
    // Nothing was written: the run only reads on to the rows wanted.
    pager->setPoke([weak = std::weak_ptr(listener)] {
        if (auto listening = weak.lock())
            listening->trigger(WrittenRows());
    });
    // Joined to the database's followers before the first run is triggered, so that no write falls
    // between the first read and the following.
    database->addLiveFollower(listener.get());
    listener->trigger(WrittenRows::everything());
    // The subscription shares ownership of the listener, while the pager's poke holds it only
    // weakly: a strong hold would close a ring from listener to runner, reader, pager and back.
    return Subscription([listener] { listener->cancel(); });
}

} // namespace tovira
