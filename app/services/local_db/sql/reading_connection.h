#pragma once

#include "platform/threads/thread_pool_task.h"
#include "services/local_db/sql/sql_connection.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

namespace tovira {

/// A second connection to the database file, used only for reads and only on a worker thread of
/// its own: the long reads of the live lists run there while the interface thread goes on. The
/// file is in write-ahead-log mode, so a read runs beside the writing connection and sees every
/// transaction committed before it started. Each read runs inside one read transaction, so all
/// its statements see the same state of the file. The connection refuses writes.
class ReadingConnection
{
public:
    /// Opens and unlocks a handle for reading; runs on the worker, at the first read.
    using Opener = std::function<sqlite3 *()>;

    explicit ReadingConnection(Opener opener);
    /// Closes, waiting for the read under way.
    ~ReadingConnection();
    ReadingConnection(const ReadingConnection &) = delete;
    ReadingConnection &operator=(const ReadingConnection &) = delete;

    /// Opens the connection on the worker now, so that the first read does not wait for it.
    void prepare();

    /// Runs `reader` on the worker and gives its result (or throws its failure) on the caller's
    /// thread. After close() every read fails.
    template<class T>
    QCoro::Task<T> read(std::function<T(SqlConnection &)> reader)
    {
        auto outcome = std::make_shared<Outcome<T>>();
        QFuture<void> done = startOnPool(&_pool, [this, reader = std::move(reader), outcome] {
            try {
                inTransaction([&](SqlConnection &connection) { outcome->value.emplace(reader(connection)); });
            } catch (...) {
                outcome->error = std::current_exception();
            }
        });
        co_await done;
        takenOver();
        Outcome<T> taken = std::move(*outcome);
        handedOver();
        if (taken.error)
            std::rethrow_exception(taken.error);
        co_return std::move(*taken.value);
    }

    /// Gives the connection's cached pages back to the allocator, on the worker after the reads
    /// asked for before; an unopened or closed connection has none.
    QCoro::Task<void> releaseCachedPages();

    /// Copies the log's committed pages into the file soon, on the worker, without waiting for
    /// writers or readers (what it cannot copy now waits for a later one); at most one is
    /// queued at a time. The writing connection leaves this to the worker: a checkpoint after
    /// a large commit takes long enough to stall the interface thread.
    void checkpointSoon();

    /// Stops the read under way (it fails), waits for the worker and closes the connection.
    /// A second call does nothing.
    void close();

private:
    template<class T>
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };

    /// On the worker: opens the connection when needed and runs `body` in one read transaction.
    void inTransaction(const std::function<void(SqlConnection &)> &body);

    Opener _opener;
    QThreadPool _pool;
    std::atomic<bool> _closed = false;
    std::atomic<bool> _checkpointQueued = false;
    /// Guards the handle between the worker opening it and close() interrupting it.
    std::mutex _handleLock;
    std::unique_ptr<SqlConnection> _connection;
};

} // namespace tovira
