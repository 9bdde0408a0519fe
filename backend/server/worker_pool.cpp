#include "worker_pool.h"

#include "pg_connection.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <memory>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcWorkers, "tovira.standin.workers")

namespace tovira::standin {

namespace {

// The connection of the worker thread this runs on, opened on its first use.
PgConnection &threadConnection(const QByteArray &conninfo)
{
    thread_local std::unique_ptr<PgConnection> connection;
    if (!connection)
        connection = std::make_unique<PgConnection>(conninfo);
    return *connection;
}

HttpReply failureReply(int status, const QString &message)
{
    return HttpReply::json(status, QJsonObject { { u"message"_s, message } });
}

} // namespace

WorkerPool::WorkerPool(QByteArray conninfo, int size)
    : _conninfo(std::move(conninfo))
{
    _threads.setMaxThreadCount(std::max(1, size));
    // Threads (and with them their connections) live for the whole run.
    _threads.setExpiryTimeout(-1);
}

WorkerPool::~WorkerPool()
{
    _threads.waitForDone();
}

void WorkerPool::run(QObject *receiver, std::function<HttpReply(PgConnection &)> work,
    std::function<void(const HttpReply &)> done)
{
    QPointer<QObject> guarded(receiver);
    _threads.start([conninfo = _conninfo, guarded, work = std::move(work), done = std::move(done)] {
        HttpReply reply;
        PgConnection &db = threadConnection(conninfo);
        try {
            reply = work(db);
        } catch (const PgError &error) {
            qCWarning(lcWorkers) << "database failure" << error.sqlState << error.message;
            db.rollbackQuietly();
            reply = failureReply(503, u"Database unavailable"_s);
        } catch (const std::exception &error) {
            qCWarning(lcWorkers) << "unexpected failure" << error.what();
            db.rollbackQuietly();
            reply = failureReply(500, u"Internal error"_s);
        }
        // The receiver is only looked at on its own thread, where it may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guarded, done, reply] {
                if (guarded)
                    done(reply);
            },
            Qt::QueuedConnection);
    });
}

} // namespace tovira::standin
