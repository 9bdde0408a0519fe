#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tovira {

/// Marks what this thread wrote so far as handed to the next thread that calls takenOver().
/// Qt's pools and futures hand work and results over under locks of their own, inside Qt's
/// libraries, where ThreadSanitizer cannot see them; in other builds these do nothing.
void handedOver();
/// Takes over what was written before the last handedOver() of another thread.
void takenOver();

/// Runs `work` on `pool`; the future gives its result, or what it threw. The hand-offs either
/// way are marked: a thread that reads the result calls takenOver() first, and handedOver()
/// once it is done with it, before it lets go of the future.
template<class Work>
[[nodiscard]] QFuture<std::invoke_result_t<Work &>> startOnPool(QThreadPool *pool, Work work)
{
    using T = std::invoke_result_t<Work &>;
    class Task : public QRunnable
    {
    public:
        explicit Task(Work &&work)
            : _work(std::move(work))
        {
        }
        // The last of the future's owners frees its result: after the reader let go of it.
        ~Task() override { takenOver(); }
        QPromise<T> promise;

    private:
        void run() override
        {
            takenOver();
            try {
                if constexpr (std::is_void_v<T>)
                    (*_work)();
                else
                    promise.addResult((*_work)());
            } catch (...) {
                promise.setException(std::current_exception());
            }
            // What the work holds goes before the waiting thread resumes: its last copies of
            // shared values may be freed there.
            _work.reset();
            handedOver();
            promise.finish();
        }
        std::optional<Work> _work;
    };
    auto *task = new Task(std::move(work));
    QFuture<T> future = task->promise.future();
    task->promise.start();
    handedOver();
    pool->start(task);
    return future;
}

/// Runs the work on the global thread pool and resumes the awaiting coroutine on its own thread
/// once the work has ended; what the work threw is thrown there. The work must not touch
/// objects of the awaiting thread that may change or go meanwhile.
QCoro::Task<void> runOnThreadPool(std::function<void()> work);

} // namespace tovira
