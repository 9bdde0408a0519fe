#include "main/freed_memory_release.h"

#include "routes/app_router.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tovira {

namespace {

QStringList locationsOf(const AppRouter *router)
{
    QStringList locations;
    if (router) {
        for (const RoutePage &page : router->pages())
            locations.append(page.location);
    }
    return locations;
}

} // namespace

void limitAllocatorHeaps()
{
#ifdef __GLIBC__
    // Threads that allocate get heaps of their own, and the worker threads' heaps keep what their
    // long reads freed in pieces malloc_trim cannot give back. Four heaps for the process use
    // that memory again (155 against 171 MiB after two passes over a large clinic's screens, at
    // the same speed; two heaps held 139 MiB but slowed the lists).
    mallopt(M_ARENA_MAX, 4);
#endif
}

FreedMemoryRelease::FreedMemoryRelease(std::function<QCoro::Task<void>()> collect, QObject *parent)
    : QObject(parent)
    , _collect(std::move(collect))
{
    _timer.setSingleShot(true);
    // Past a page's closing transition and its deferred deletion, and past a click that follows.
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, [this] { _release(); });
}

void FreedMemoryRelease::follow(AppRouter *router)
{
    if (_router == router)
        return;
    disconnect(_following);
    // The pages of the router that is left go with it.
    if (!_shown.isEmpty())
        _startWait();
    _router = router;
    _shown = locationsOf(router);
    if (router)
        _following = connect(router, &AppRouter::pagesChanged, this, &FreedMemoryRelease::_pagesChanged);
}

void FreedMemoryRelease::_pagesChanged()
{
    const QStringList shown = locationsOf(_router);
    // Only a page taken off the stack frees anything; a page put on top restarts the wait.
    const bool lost = shown.size() < _shown.size() || shown.mid(0, _shown.size()) != _shown;
    _shown = shown;
    if (lost || _timer.isActive())
        _startWait();
}

void FreedMemoryRelease::_startWait()
{
    _timer.start();
    Q_EMIT waitStarted();
}

QCoro::Task<void> FreedMemoryRelease::_release()
{
    QPointer<FreedMemoryRelease> self(this);
    if (_collect)
        co_await _collect();
    if (!self)
        co_return;
    // The objects the collection let go are deleted in this turn of the event loop; the
    // allocator's pages are returned in the next.
    QMetaObject::invokeMethod(
        this,
        [this] {
#ifdef __GLIBC__
            malloc_trim(0);
#endif
            Q_EMIT released();
        },
        Qt::QueuedConnection);
}

} // namespace tovira
