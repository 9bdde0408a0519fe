#include "services/local_db/sql/reading_connection.h"

#include "services/local_db/sql/sql_errors.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// VM steps between two looks at the close: often enough that a close ends a read within
/// milliseconds, seldom enough to cost nothing measurable.
constexpr int stepsBetweenLooks = 1000;

} // namespace

ReadingConnection::ReadingConnection(Opener opener)
    : _opener(std::move(opener))
{
    // One thread, kept: reads run one after the other, in the order they were asked for.
    _pool.setMaxThreadCount(1);
    _pool.setExpiryTimeout(-1);
}

ReadingConnection::~ReadingConnection()
{
    close();
}

void ReadingConnection::prepare()
{
    (void)startOnPool(&_pool, [this] {
        try {
            inTransaction([](SqlConnection &) {});
        } catch (...) {
            // The first read meets the same failure and reports it.
        }
    });
}

void ReadingConnection::inTransaction(const std::function<void(SqlConnection &)> &body)
{
    if (_closed)
        throw SqlError(u"The database connection is closed."_s);
    if (!_connection) {
        sqlite3 *handle = _opener();
        const std::lock_guard lock(_handleLock);
        // Opening takes long (the key's derivation); a close that came meanwhile had no handle
        // to interrupt.
        if (_closed) {
            sqlite3_close_v2(handle);
            throw SqlError(u"The database connection is closed."_s);
        }
        // sqlite3_interrupt stops only the statement running; this stops the ones a read
        // starts after it too.
        sqlite3_progress_handler(
            handle, stepsBetweenLooks,
            [](void *closed) { return static_cast<std::atomic<bool> *>(closed)->load() ? 1 : 0; },
            &_closed);
        _connection = std::make_unique<SqlConnection>(handle);
    }
    _connection->beginTransaction();
    try {
        body(*_connection);
        _connection->commitTransaction();
    } catch (...) {
        _connection->rollbackTransaction();
        throw;
    }
}

QCoro::Task<void> ReadingConnection::releaseCachedPages()
{
    QFuture<void> done = startOnPool(&_pool, [this] {
        if (!_closed && _connection && _connection->isOpen())
            sqlite3_db_release_memory(_connection->handle());
    });
    co_await done;
    takenOver();
    handedOver();
}

void ReadingConnection::checkpointSoon()
{
    if (_closed || _checkpointQueued.exchange(true))
        return;
    (void)startOnPool(&_pool, [this] {
        _checkpointQueued = false;
        try {
            inTransaction([](SqlConnection &) {});
        } catch (...) {
            return;
        }
        if (!_closed && _connection && _connection->isOpen())
            sqlite3_wal_checkpoint_v2(
                _connection->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    });
}

void ReadingConnection::close()
{
    if (_closed.exchange(true))
        return;
    {
        const std::lock_guard lock(_handleLock);
        if (_connection && _connection->isOpen())
            sqlite3_interrupt(_connection->handle());
    }
    _pool.waitForDone();
    takenOver();
    // The worker is idle: the connection is closed here, on the closing thread.
    if (_connection)
        _connection->close();
}

} // namespace tovira
