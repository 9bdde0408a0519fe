#pragma once

#include "services/local_db/sql/followed_list_read.h"
#include "services/local_db/sql/sql_database.h"
#include "services/local_db/sql/subscription.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace tovira {

/// Receives a live query's deliveries.
template<class T>
struct LiveListenerCallbacks
{
    std::function<void(const T &)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

/// One listener of a live query: runs the query soon after it starts listening and again after
/// every announced write to a table it reads. Runs start in a later turn of the event loop, so a
/// delivery never happens inside a write; announcements that arrive before a run starts are
/// served by that one run (which is told all the rows they wrote), and one arriving during a run
/// leads to one more run.
template<class T>
class LiveListener final : public LiveFollower, public std::enable_shared_from_this<LiveListener<T>>
{
public:
    using Runner = std::function<QCoro::Task<T>(const WrittenRows &)>;

    LiveListener(
        SqlDatabase *database, QSet<QString> tables, Runner runner, LiveListenerCallbacks<T> callbacks)
        : _database(database)
        , _tables(std::move(tables))
        , _runner(std::move(runner))
        , _callbacks(std::move(callbacks))
    {
    }

    ~LiveListener() override { setUnderWay(false); }

    [[nodiscard]] const QSet<QString> &tables() const override { return _tables; }

    void trigger(const WrittenRows &written) override
    {
        if (_cancelled || !_database)
            return;
        _written.unite(written);
        if (_running) {
            _dirty = true;
            return;
        }
        if (_scheduled)
            return;
        _scheduled = true;
        setUnderWay(true);
        QTimer::singleShot(0, _database.data(), [weak = this->weak_from_this()] {
            if (auto self = weak.lock())
                self->start();
        });
    }

    void finish() override
    {
        if (_cancelled)
            return;
        _cancelled = true;
        if (!_running)
            setUnderWay(false);
        if (_callbacks.onDone)
            _callbacks.onDone();
    }

    void cancel()
    {
        _cancelled = true;
        if (!_running)
            setUnderWay(false);
        if (_database)
            _database->removeLiveFollower(this);
    }

private:
    void setUnderWay(bool underWay)
    {
        if (_underWay == underWay)
            return;
        _underWay = underWay;
        SqlDatabase::countLiveRun(underWay);
    }

    void start()
    {
        _scheduled = false;
        if (_cancelled || !_database) {
            setUnderWay(false);
            return;
        }
        // Reading inside another caller's open transaction would see its uncommitted rows.
        if (_database->isInTransaction()) {
            _database->deferUntilTransactionEnds(this->weak_from_this());
            return;
        }
        _running = true;
        run(this->shared_from_this(), std::exchange(_written, {}));
    }

    static QCoro::Task<> run(std::shared_ptr<LiveListener> self, WrittenRows written)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            auto running = self->_runner(written);
            result.emplace(co_await std::move(running));
        } catch (...) {
            error = std::current_exception();
        }
        self->_running = false;
        if (self->_cancelled) {
            self->setUnderWay(false);
            co_return;
        }
        try {
            if (error) {
                if (self->_callbacks.onError)
                    self->_callbacks.onError(error);
            } else if (self->_callbacks.onData) {
                self->_callbacks.onData(*result);
            }
        } catch (...) {
            // A listener's own failure must not end the stream for the others.
        }
        if (self->_dirty) {
            self->_dirty = false;
            self->trigger({});
        } else {
            self->setUnderWay(false);
        }
    }

    QPointer<SqlDatabase> _database;
    QSet<QString> _tables;
    Runner _runner;
    LiveListenerCallbacks<T> _callbacks;
    WrittenRows _written;
    bool _scheduled = false;
    bool _running = false;
    bool _dirty = false;
    bool _cancelled = false;
    bool _underWay = false;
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
    using Decode = typename FollowedListRead<R>::Decode;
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
        : _database(database)
        , _tables(std::move(tables))
        , _runner(std::move(runner))
    {
    }

    [[nodiscard]] static LiveQuery reading(SqlDatabase *database, QSet<QString> tables, Reader reader)
    {
        return following(database, std::move(tables), reader, [reader]() -> FollowingReader {
            return [reader](SqlConnection &c, const WrittenRows &) { return reader(c); };
        });
    }

    /// `reader` reads the whole result; `makeFollower` makes a listener's read.
    [[nodiscard]] static LiveQuery following(SqlDatabase *database, QSet<QString> tables, Reader reader,
        std::function<FollowingReader()> makeFollower)
    {
        LiveQuery query(
            database, std::move(tables), [database, reader] { return database->readAway(reader); });
        query._reader = std::move(reader);
        query._makeFollower = std::move(makeFollower);
        return query;
    }

    /// A followed list: `reader` reads the whole list, each listener's read is a FollowedListRead
    /// of `shape` with rows made by `decode`.
    [[nodiscard]] static LiveQuery followedList(SqlDatabase *database, QSet<QString> tables, Reader reader,
        std::shared_ptr<const FollowedListShape> shape,
        typename FollowedRows<T>::Decode decode) requires FollowedRows<T>::isList
    {
        using Row = typename FollowedRows<T>::Row;
        LiveQuery query = following(database, std::move(tables), std::move(reader),
            [shape, decode]() -> FollowingReader { return FollowedListRead<Row>::follower(shape, decode); });
        query._followedShape = std::move(shape);
        query._decode = std::move(decode);
        return query;
    }

    [[nodiscard]] Subscription listen(std::function<void(const T &)> onData,
        std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {}) const
    {
        typename LiveListener<T>::Runner runner;
        if (_makeFollower) {
            runner = [database = _database, follower = (*_makeFollower)()](const WrittenRows &written) {
                return database->readAway(Reader([follower, written](SqlConnection &connection) {
                    return follower(connection, written);
                }));
            };
        } else {
            runner = [plain = _runner](const WrittenRows &) { return plain(); };
        }
        auto listener = std::make_shared<LiveListener<T>>(_database, _tables, std::move(runner),
            LiveListenerCallbacks<T> { std::move(onData), std::move(onError), std::move(onDone) });
        _database->addLiveFollower(listener.get());
        listener->trigger(WrittenRows::everything());
        return Subscription([listener] { listener->cancel(); });
    }

    /// The first result, as a listener would get it, without following later writes.
    [[nodiscard]] QCoro::Task<T> first() const { return _reader ? _database->readHere(*_reader) : _runner(); }

    /// The same stream with each result converted.
    template<class F>
    [[nodiscard]] auto map(F convert) const -> LiveQuery<std::invoke_result_t<F &, const T &>>
    {
        using U = std::invoke_result_t<F &, const T &>;
        if (_reader) {
            auto reader = [read = *_reader, convert](
                              SqlConnection &connection) mutable { return convert(read(connection)); };
            auto makeFollower = [make = *_makeFollower, convert]() {
                return typename LiveQuery<U>::FollowingReader(
                    [follower = make(), convert](
                        SqlConnection &connection, const WrittenRows &written) mutable {
                        return convert(follower(connection, written));
                    });
            };
            return LiveQuery<U>::following(_database, _tables, reader, makeFollower);
        }
        return LiveQuery<U>(
            _database, _tables, [runner = _runner, convert]() { return mapped<U>(runner, convert); });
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
        if (!_followedShape)
            return map(each);
        typename FollowedRows<QList<U>>::Decode decode
            = [decodeRow = _decode, convert](
                  const SqlValue *values) mutable { return convertRow(convert, decodeRow(values)); };
        return LiveQuery<QList<U>>::followedList(
            _database, _tables,
            [read = *_reader, each](SqlConnection &connection) mutable { return each(read(connection)); },
            _followedShape, std::move(decode));
    }

    [[nodiscard]] const QSet<QString> &tables() const { return _tables; }
    [[nodiscard]] SqlDatabase *database() const { return _database; }

private:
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

    template<class U, class F>
    static QCoro::Task<U> mapped(Runner runner, F convert)
    {
        co_return convert(co_await runner());
    }

    SqlDatabase *_database;
    QSet<QString> _tables;
    Runner _runner;
    std::optional<Reader> _reader;
    std::optional<std::function<FollowingReader()>> _makeFollower;
    std::shared_ptr<const FollowedListShape> _followedShape;
    typename FollowedRows<T>::Decode _decode;
};

} // namespace tovira
