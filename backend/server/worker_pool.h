#pragma once

#include "http_exchange.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>
#include <functional>

namespace tovira::standin {

class PgConnection;

/// A bounded set of threads, each with a database connection of its own, so that one slow
/// request holds one thread and one connection while the others go on. Results come back on
/// the thread of `receiver`.
class WorkerPool
{
public:
    WorkerPool(QByteArray conninfo, int size);
    ~WorkerPool();

    [[nodiscard]] int size() const { return _threads.maxThreadCount(); }

    /// Runs `work` on a free worker (or once one is free) and hands its answer to `done` on the
    /// application thread, where `receiver` lives; nothing is delivered once `receiver` is gone.
    void run(QObject *receiver, std::function<HttpReply(PgConnection &)> work,
        std::function<void(const HttpReply &)> done);

private:
    QByteArray _conninfo;
    QThreadPool _threads;
};

} // namespace tovira::standin
