/*
 * Runs a live query again for its listener after writes to its tables, and builds the feeds that
 * decide how each run reads. A feed's listen() makes a runner and hands it to startListener();
 * from there control goes from trigger() through a zero timer to start() and run(), which ends in
 * a callback and, if writes came meanwhile, another trigger(). The listener's flags allow one run
 * at a time, while _written gathers the rows for the next. Feeds holding a reader convert inside
 * the read; the others convert after awaiting their runner.
 */
#include "services/local_db/sql/live_query.h"

#include "services/local_db/sql/followed_list_read.h"
#include "services/local_db/sql/live_listener.h"
#include "services/local_db/sql/sql_database.h"

#include <QTimer>

#include <optional>

namespace tovira {

LiveListener::LiveListener(
    SqlDatabase *database, QSet<QString> tables, Runner runner, LiveListenerCallbacks callbacks)
    : _database(database)
    , _tables(std::move(tables))
    , _runner(std::move(runner))
    , _callbacks(std::move(callbacks))
{
}

LiveListener::~LiveListener()
{
    setUnderWay(false);
}

// Three calls before the timer fires give one run with the union of their rows; two more during
// that run set _dirty once and give one further run.
void LiveListener::trigger(const WrittenRows &written)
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
    // The timer holds a weak pointer, so a scheduled run does not keep a dropped listener alive.
    QTimer::singleShot(0, _database.data(), [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->start();
    });
}

void LiveListener::finish()
{
    if (_cancelled)
        return;
    _cancelled = true;
    // A run still going keeps its count until run() sees _cancelled, drops the result and settles
    // it.
    if (!_running)
        setUnderWay(false);
    if (_callbacks.onDone)
        _callbacks.onDone();
}

void LiveListener::cancel()
{
    _cancelled = true;
    if (!_running)
        setUnderWay(false);
    if (_database)
        _database->removeLiveFollower(this);
}

void LiveListener::setUnderWay(bool underWay)
{
    // Without this check, repeated calls would count one listener several times, or uncount it
    // twice.
    if (_underWay == underWay)
        return;
    _underWay = underWay;
    SqlDatabase::countLiveRun(underWay);
}

void LiveListener::start()
{
    _scheduled = false;
    if (_cancelled || !_database) {
        setUnderWay(false);
        return;
    }
    // Reading inside another caller's open transaction would see its uncommitted rows.
    if (_database->isInTransaction()) {
        // _written and the under-way count stay as they are, so the deferred run still gets every
        // row gathered so far.
        _database->deferUntilTransactionEnds(weak_from_this());
        return;
    }
    _running = true;
    // Emptying _written here leaves rows announced during the run for the next one.
    run(shared_from_this(), std::exchange(_written, {}));
}

// `self` is held by value in the coroutine's frame, which keeps the listener alive while the read
// is awaited.
QCoro::Task<> LiveListener::run(std::shared_ptr<LiveListener> self, WrittenRows written)
{
    std::optional<std::any> result;
    std::exception_ptr error;
    try {
        auto running = self->_runner(written);
        result.emplace(co_await std::move(running));
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared before the callbacks, so that one which cancels the listener settles the count at
    // once.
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
        // Nothing is passed because trigger() already put the rows in _written when it set _dirty.
        self->trigger({});
    } else {
        self->setUnderWay(false);
    }
}

std::shared_ptr<LiveListener> startListener(
    SqlDatabase *database, QSet<QString> tables, LiveListener::Runner runner, LiveListenerCallbacks callbacks)
{
    auto listener
        = std::make_shared<LiveListener>(database, std::move(tables), std::move(runner), std::move(callbacks));
    database->addLiveFollower(listener.get());
    listener->trigger(WrittenRows::everything());
    return listener;
}

namespace {

// Both functions are taken by value, since the coroutine can outlive the feed they came from.
QCoro::Task<std::any> mapped(LiveFeed::Runner runner, LiveFeed::Convert convert)
{
    auto running = runner();
    const std::any value = co_await std::move(running);
    co_return convert(value);
}

} // namespace

LiveFeed::LiveFeed(SqlDatabase *database, QSet<QString> tables, Runner runner)
    : _database(database)
    , _tables(std::move(tables))
    , _runner(std::move(runner))
{
}

LiveFeed LiveFeed::reading(SqlDatabase *database, QSet<QString> tables, Reader reader)
{
    return following(database, std::move(tables), reader, [reader]() -> FollowingReader {
        return [reader](SqlConnection &c, const WrittenRows &) { return reader(c); };
    });
}

LiveFeed LiveFeed::following(
    SqlDatabase *database, QSet<QString> tables, Reader reader, std::function<FollowingReader()> makeFollower)
{
    // The lambda copies `reader` before the next line moves it away.
    LiveFeed feed(database, std::move(tables), [database, reader] { return database->readAway(reader); });
    feed._reader = std::move(reader);
    feed._makeFollower = std::move(makeFollower);
    return feed;
}

LiveFeed LiveFeed::followedList(SqlDatabase *database, QSet<QString> tables, Reader reader,
    std::shared_ptr<const FollowedListShape> shape, std::shared_ptr<const ListRows> rows)
{
    LiveFeed feed = following(database, std::move(tables), std::move(reader), [shape, rows]() -> FollowingReader {
        // One read state per listener: copies of the returned function share it through the
        // pointer, so each run patches the list the last one left.
        auto read = std::make_shared<FollowedListRead>(shape, rows);
        return [read](SqlConnection &connection, const WrittenRows &written) {
            return read->run(connection, written);
        };
    });
    feed._followedShape = std::move(shape);
    return feed;
}

Subscription LiveFeed::listen(std::function<void(const std::any &)> onData,
    std::function<void(std::exception_ptr)> onError, std::function<void()> onDone) const
{
    LiveListener::Runner runner;
    if (_makeFollower) {
        // The follower is made once per listen(), not once per run, so what it remembers lasts
        // between runs.
        runner = [database = _database, follower = (*_makeFollower)()](const WrittenRows &written) {
            return database->readAway(
                Reader([follower, written](SqlConnection &connection) { return follower(connection, written); }));
        };
    } else {
        runner = [plain = _runner](const WrittenRows &) { return plain(); };
    }
    auto listener = startListener(_database, _tables, std::move(runner),
        LiveListenerCallbacks { std::move(onData), std::move(onError), std::move(onDone) });
    return Subscription([listener] { listener->cancel(); });
}

QCoro::Task<std::any> LiveFeed::first() const
{
    return _reader ? _database->readHere(*_reader) : _runner();
}

LiveFeed LiveFeed::map(Convert convert) const
{
    if (_reader) {
        auto reader = [read = *_reader, convert](SqlConnection &connection) { return convert(read(connection)); };
        auto makeFollower = [make = *_makeFollower, convert]() -> FollowingReader {
            return [follower = make(), convert](SqlConnection &connection, const WrittenRows &written) {
                return convert(follower(connection, written));
            };
        };
        // The new feed carries no followed shape, so a later mapEach() on it converts whole lists.
        return following(_database, _tables, reader, makeFollower);
    }
    return LiveFeed(_database, _tables, [runner = _runner, convert]() { return mapped(runner, convert); });
}

// Needs a feed made by followedList(), as `_reader` is dereferenced unchecked. `rows` must already
// decode to converted rows, or whole reads and patched ones would differ in type.
LiveFeed LiveFeed::mapRows(Convert convert, std::shared_ptr<const ListRows> rows) const
{
    return followedList(
        _database, _tables,
        [read = *_reader, convert](SqlConnection &connection) { return convert(read(connection)); },
        _followedShape, std::move(rows));
}

} // namespace tovira
