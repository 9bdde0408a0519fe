/*
 * Runs work on the global pool for a coroutine and rethrows its exception there, marking each
 * hand-off for ThreadSanitizer builds only.
 */
#include "platform/threads/thread_pool_task.h"

#include <QCoroFuture>

#include <memory>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace tovira {

namespace {
#if defined(__SANITIZE_THREAD__)
// One mark for every hand-off, as Qt's pool queues all its work under one lock.
char handOffMark;
#endif
} // namespace

void handedOver()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&handOffMark);
#endif
}

void takenOver()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&handOffMark);
#endif
}

QCoro::Task<void> runOnThreadPool(std::function<void()> work)
{
    // Shared by the pool's lambda and this coroutine: the exception travels in this slot, so the
    // future itself ends without one.
    auto failure = std::make_shared<std::exception_ptr>();
    QFuture<void> finished = startOnPool(QThreadPool::globalInstance(), [failure, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    co_await finished;
    takenOver();
    const std::exception_ptr thrown = *failure;
    // Marked before the rethrow, so both ways out hand over.
    handedOver();
    if (thrown)
        std::rethrow_exception(thrown);
}

} // namespace tovira
