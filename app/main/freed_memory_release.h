#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace tovira {

class AppRouter;

/// Caps the allocator's heaps so that the memory the worker threads freed is used again. Called
/// first thing in main(), before any thread exists: a heap made earlier stays.
void limitAllocatorHeaps();

/// Gives the memory of pages that left the screen back to the system. A page's lists and items
/// are freed when it goes, but the script engine collects its garbage only under pressure, the
/// database's page caches stay filled with what the lists read, and the allocator keeps freed
/// pages for later: after a whole clinic's lists the process would stay far above its start. A
/// moment after the stack lost a page, with no navigation since, this collects the garbage and
/// empties the caches (`collect`), then returns the allocator's free pages.
class FreedMemoryRelease : public QObject
{
    Q_OBJECT

public:
    /// `collect` runs the script engine's collection and empties the caches; the allocator's
    /// pages follow once it finished.
    explicit FreedMemoryRelease(std::function<QCoro::Task<void>()> collect, QObject *parent = nullptr);

    /// The router whose page stack is followed; none stops following.
    void follow(AppRouter *router);
    /// How long the stack must stay as it is after losing a page.
    void setDelay(int milliseconds) { _timer.setInterval(milliseconds); }

Q_SIGNALS:
    /// The wait for a still stack began, or began again because the stack changed meanwhile: a
    /// release follows once the delay passes with no change. No release comes without it.
    void waitStarted();
    /// The garbage was collected and the free pages returned.
    void released();

private:
    void _pagesChanged();
    void _startWait();
    QCoro::Task<void> _release();

    std::function<QCoro::Task<void>()> _collect;
    QPointer<AppRouter> _router;
    QMetaObject::Connection _following;
    QStringList _shown;
    QTimer _timer;
};

} // namespace tovira
