#pragma once

#include "services/local_db/sql/list_rows.h"
#include "services/local_db/sql/subscription.h"
#include "services/local_db/sql/written_rows.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tovira {

class SqlConnection;
class SqlDatabase;
struct FollowedListShape;

/// A live query whatever the type of its results, which it holds as std::any: the listening,
/// reading and following are compiled once here, and LiveQuery only names the type.
class LiveFeed
{
public:
    using Runner = std::function<QCoro::Task<std::any>()>;
    using Reader = std::function<std::any(SqlConnection &)>;
    using FollowingReader = std::function<std::any(SqlConnection &, const WrittenRows &)>;
    using Convert = std::function<std::any(const std::any &)>;

    LiveFeed(SqlDatabase *database, QSet<QString> tables, Runner runner);

    [[nodiscard]] static LiveFeed reading(SqlDatabase *database, QSet<QString> tables, Reader reader);
    [[nodiscard]] static LiveFeed following(SqlDatabase *database, QSet<QString> tables, Reader reader,
        std::function<FollowingReader()> makeFollower);
    [[nodiscard]] static LiveFeed followedList(SqlDatabase *database, QSet<QString> tables, Reader reader,
        std::shared_ptr<const FollowedListShape> shape, std::shared_ptr<const ListRows> rows);

    [[nodiscard]] Subscription listen(std::function<void(const std::any &)> onData,
        std::function<void(std::exception_ptr)> onError, std::function<void()> onDone) const;
    [[nodiscard]] QCoro::Task<std::any> first() const;
    [[nodiscard]] LiveFeed map(Convert convert) const;
    /// A followed list's feed with its list converted by `convert` as a whole read, and rows made
    /// by `rows` where its listeners read only the rows written.
    [[nodiscard]] LiveFeed mapRows(Convert convert, std::shared_ptr<const ListRows> rows) const;

    [[nodiscard]] bool isFollowedList() const { return bool(_followedShape); }
    [[nodiscard]] const QSet<QString> &tables() const { return _tables; }
    [[nodiscard]] SqlDatabase *database() const { return _database; }

private:
    SqlDatabase *_database;
    QSet<QString> _tables;
    Runner _runner;
    std::optional<Reader> _reader;
    std::optional<std::function<FollowingReader()>> _makeFollower;
    std::shared_ptr<const FollowedListShape> _followedShape;
};

/// What a live query of T keeps of a followed list's query: nothing unless T is a list.
template<class T>
struct FollowedRows
{
    static constexpr bool isList = false;
    using Decode = std::monostate;
};
template<class R>
struct FollowedRows<QList<R>>
{
    static constexpr bool isList = true;
    using Row = R;
    using Decode = RowDecode<R>;
};

/// A live query: a stream of complete results of one query, delivered when a listener starts
/// and again after every write to a table it reads. Each listener runs the query on its own.
/// Errors arrive as error deliveries and the listener stays subscribed.
///
/// A query made by reading() is one synchronous read of a connection: its runs (and the
/// conversions of map()) go to the database's reading connection, away from the interface
/// thread; first() still reads on the writing connection, inside a running transaction too. A
/// query made by following() gives each listener a read of its own that is told the rows written
/// since its last run, so that it may read only those again; followedList() makes the listeners'
/// reads FollowedListReads, whose row decoding mapEach() extends.
template<class T>
class LiveQuery
{
public:
    using Runner = std::function<QCoro::Task<T>()>;
    using Reader = std::function<T(SqlConnection &)>;
    /// One listener's read: the rows written since its last run (everything at the first).
    using FollowingReader = std::function<T(SqlConnection &, const WrittenRows &)>;

    LiveQuery(SqlDatabase *database, QSet<QString> tables, Runner runner)
        : _feed(database, std::move(tables), [runner = std::move(runner)] { return erasedRun(runner); })
    {
    }

    [[nodiscard]] static LiveQuery reading(SqlDatabase *database, QSet<QString> tables, Reader reader)
    {
        return LiveQuery(LiveFeed::reading(database, std::move(tables), erased(std::move(reader))));
    }

    /// `reader` reads the whole result; `makeFollower` makes a listener's read.
    [[nodiscard]] static LiveQuery following(SqlDatabase *database, QSet<QString> tables, Reader reader,
        std::function<FollowingReader()> makeFollower)
    {
        return LiveQuery(LiveFeed::following(database, std::move(tables), erased(std::move(reader)),
            [makeFollower = std::move(makeFollower)]() -> LiveFeed::FollowingReader {
                return [follower = makeFollower()](SqlConnection &connection, const WrittenRows &written) {
                    return std::any(follower(connection, written));
                };
            }));
    }

    /// A followed list: `reader` reads the whole list, each listener's read is a FollowedListRead
    /// of `shape` with rows made by `decode`.
    [[nodiscard]] static LiveQuery followedList(SqlDatabase *database, QSet<QString> tables, Reader reader,
        std::shared_ptr<const FollowedListShape> shape,
        typename FollowedRows<T>::Decode decode) requires FollowedRows<T>::isList
    {
        using Row = typename FollowedRows<T>::Row;
        LiveQuery query(LiveFeed::followedList(
            database, std::move(tables), erased(std::move(reader)), std::move(shape), listRowsOf<Row>(decode)));
        query._decode = std::move(decode);
        return query;
    }

    [[nodiscard]] Subscription listen(std::function<void(const T &)> onData,
        std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {}) const
    {
        std::function<void(const std::any &)> delivered;
        if (onData) {
            delivered = [onData = std::move(onData)](
                            const std::any &value) { onData(std::any_cast<const T &>(value)); };
        }
        return _feed.listen(std::move(delivered), std::move(onError), std::move(onDone));
    }

    /// The first result, as a listener would get it, without following later writes.
    [[nodiscard]] QCoro::Task<T> first() const { return typedFirst(_feed); }

    /// The same stream with each result converted.
    template<class F>
    [[nodiscard]] auto map(F convert) const -> LiveQuery<std::invoke_result_t<F &, const T &>>
    {
        using U = std::invoke_result_t<F &, const T &>;
        return LiveQuery<U>(_feed.map([convert = std::move(convert)](const std::any &value) mutable {
            return std::any(convert(std::any_cast<const T &>(value)));
        }));
    }

    /// The same list with each row converted by `convert`, in order. Over a followed list the
    /// conversion becomes part of the row decoding, so a run that reads only the written rows
    /// converts only those, and the unchanged rows are delivered as they were.
    template<RowConversion F>
    [[nodiscard]] auto mapEach(F convert) const requires FollowedRows<T>::isList
    {
        using Row = typename FollowedRows<T>::Row;
        using U = std::decay_t<decltype(convertRow(convert, std::declval<Row &&>()))>;
        auto each = [convert](const QList<Row> &rows) mutable {
            QList<U> converted;
            converted.reserve(rows.size());
            for (const Row &row : rows)
                converted.append(convertRow(convert, row));
            return converted;
        };
        if (!_feed.isFollowedList())
            return map(each);
        RowDecode<U> decode = [decodeRow = _decode, convert](
                                  const SqlValue *values) mutable { return convertRow(convert, decodeRow(values)); };
        LiveQuery<QList<U>> mapped(_feed.mapRows(
            [each](const std::any &value) mutable { return std::any(each(std::any_cast<const QList<Row> &>(value))); },
            listRowsOf<U>(decode)));
        mapped._decode = std::move(decode);
        return mapped;
    }

    [[nodiscard]] const QSet<QString> &tables() const { return _feed.tables(); }
    [[nodiscard]] SqlDatabase *database() const { return _feed.database(); }

private:
    template<class>
    friend class LiveQuery;

    explicit LiveQuery(LiveFeed feed)
        : _feed(std::move(feed))
    {
    }

    [[nodiscard]] static LiveFeed::Reader erased(Reader reader)
    {
        return [reader = std::move(reader)](SqlConnection &connection) { return std::any(reader(connection)); };
    }

    static QCoro::Task<std::any> erasedRun(Runner runner)
    {
        auto running = runner();
        co_return std::any(co_await std::move(running));
    }

    static QCoro::Task<T> typedFirst(LiveFeed feed)
    {
        auto reading = feed.first();
        const std::any value = co_await std::move(reading);
        co_return std::any_cast<const T &>(value);
    }

    /// A row the conversion may have (a decoded one) is handed over; one still in a list is lent,
    /// or copied for a conversion that takes its row.
    template<class F, class Row>
    static decltype(auto) convertRow(F &convert, Row &&row)
    {
        if constexpr (!std::is_lvalue_reference_v<Row>)
            return std::invoke(convert, std::move(row));
        else if constexpr (std::is_invocable_v<F &, const std::decay_t<Row> &>)
            return std::invoke(convert, std::as_const(row));
        else
            return std::invoke(convert, std::decay_t<Row>(row));
    }

    LiveFeed _feed;
    typename FollowedRows<T>::Decode _decode;
};

} // namespace tovira
