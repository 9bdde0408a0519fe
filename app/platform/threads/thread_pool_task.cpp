#include "platform/threads/thread_pool_task.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>

namespace tovira {

QCoro::Task<void> runOnThreadPool(std::function<void()> work)
{
    struct Outcome
    {
        QPromise<void> done;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> finished = outcome->done.future();
    outcome->done.start();
    QThreadPool::globalInstance()->start([outcome, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        outcome->done.finish();
    });
    co_await finished;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
}

} // namespace tovira
