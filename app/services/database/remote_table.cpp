#include "services/database/remote_table.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace tovira {

RemoteTable::RemoteTable(SupabaseClient &client, QString table)
    : _client(&client)
    , _table(std::move(table))
{
}

QCoro::Task<void> RemoteTable::runOnPool(std::function<void()> work)
{
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> finished = done->future();
    done->start();
    QThreadPool::globalInstance()->start([done, work = std::move(work)] {
        work();
        done->finish();
    });
    co_await finished;
}

} // namespace tovira
