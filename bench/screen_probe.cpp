/*
 * Times a screen from a request until what it shows has stopped changing, and finds the longest
 * stretch in which the interface thread served no timer tick. Ticks, page changes and swapped
 * frames each leave time stamps from one steady clock, and the waits read these back against the
 * moment of begin(). So begin() comes before the action being timed and the wait after it. The
 * waits run nested event loops on the interface thread; the frame list may be written from another
 * thread and has its own lock.
 */
#include "screen_probe.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace tovira::bench {

namespace {

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

ScreenProbe::ScreenProbe(QQuickWindow *window, QObject *parent)
    : QObject(parent)
    , _window(window)
{
    _ticker.setTimerType(Qt::PreciseTimer);
    _ticker.setInterval(5);
    connect(&_ticker, &QTimer::timeout, this, &ScreenProbe::tick);
    _lastTick = Clock::now();
    _ticker.start();
    // The frame may be swapped on the render thread.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            // Taken before the lock, so that waiting for it does not make the frame look later.
            const auto now = Clock::now();
            std::lock_guard lock(_framesLock);
            _frames.push_back(now);
        },
        Qt::DirectConnection);
}

// The gap's length shows how long the thread was held: work of 80 ms right after a tick makes the
// next gap about 80 ms instead of 5. The old _lastTick must be read before it moves.
void ScreenProbe::tick()
{
    const auto now = Clock::now();
    _gaps.emplace_back(now, msSince(_lastTick, now));
    _lastTick = now;
}

void ScreenProbe::changed()
{
    _lastChange = Clock::now();
}

double ScreenProbe::msSince(Clock::time_point from, Clock::time_point to) const
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double ScreenProbe::sinceBeginMs() const
{
    return msSince(_begin, Clock::now());
}

// Puts all stamps at one moment and forgets the previous measurement. With _lastTick moved here,
// no gap reaches back before the request, and the emptied _page makes waitShown() look the page up
// by name again.
void ScreenProbe::begin()
{
    _begin = Clock::now();
    _lastTick = _begin;
    _lastChange = _begin;
    _gaps.clear();
    {
        std::lock_guard lock(_framesLock);
        _frames.clear();
    }
    // Watched objects may have been destroyed since; their QPointers are then null, while the
    // addresses in _watched are only compared. The ticker and the frame signal stay connected, as
    // just the links from these objects are cut.
    for (const QPointer<QObject> &object : _watchedAlive) {
        if (object)
            disconnect(object, nullptr, this, nullptr);
    }
    _watchedAlive.clear();
    _watched.clear();
    _page.clear();
}

QQuickItem *ScreenProbe::page(const QString &objectName) const
{
    return findItem(_window->contentItem(), objectName);
}

QList<QObject *> ScreenProbe::pageObjects(QQuickItem *page)
{
    // The application's own non-visual objects anywhere under the page (a page's declared
    // objects go to its content item).
    QList<QObject *> objects;
    for (QObject *child : page->findChildren<QObject *>()) {
        if (!qobject_cast<QQuickItem *>(child)
            && qstrncmp(child->metaObject()->className(), "tovira::", 8) == 0)
            objects.append(child);
    }
    return objects;
}

// Looks at each object itself, its QObject pointer properties, inherited ones included, and its
// direct children. A model reached twice, say as a child and through a property, is listed once;
// null pointers fail the cast and drop out.
QList<QAbstractItemModel *> ScreenProbe::pageModels(QQuickItem *page)
{
    QList<QAbstractItemModel *> models;
    const auto add = [&](QObject *object) {
        if (auto *model = qobject_cast<QAbstractItemModel *>(object); model && !models.contains(model))
            models.append(model);
    };
    for (QObject *object : pageObjects(page)) {
        add(object);
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.metaType().flags() & QMetaType::PointerToQObject)
                add(property.read(object).value<QObject *>());
        }
        for (QObject *child : object->children())
            add(child);
    }
    return models;
}

QString ScreenProbe::describe(QQuickItem *page)
{
    QStringList parts { settled(page) ? u"settled"_s : u"loading or busy"_s };
    for (QAbstractItemModel *model : pageModels(page))
        parts.append(QString::fromLatin1(model->metaObject()->className()) + u": "_s
            + QString::number(model->rowCount()) + u" rows"_s);
    return parts.join(u", "_s);
}

// One raised flag makes the page unsettled, and a page with no such flags counts as settled. Only
// flags the object's own class declares are read, by exact name or by ending: saveBusy counts,
// savebusy does not.
bool ScreenProbe::settled(QQuickItem *page)
{
    QList<QObject *> objects = pageObjects(page);
    for (QAbstractItemModel *model : pageModels(page))
        objects.append(model);
    for (QObject *object : objects) {
        const QMetaObject *meta = object->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = QString::fromLatin1(property.name());
            if (property.metaType().id() == QMetaType::Bool
                && (name == u"loading"_s || name == u"busy"_s || name == u"searching"_s
                    || name.endsWith(u"Busy"_s))
                && property.read(object).toBool())
                return false;
        }
    }
    return true;
}

// May be called again on the same page: an object already in _watched is left alone, so repeated
// scans connect newcomers only.
void ScreenProbe::watch(QQuickItem *page)
{
    const auto follow = [this](QObject *object) {
        if (_watched.contains(object))
            return;
        _watched.insert(object);
        _watchedAlive.emplace_back(object);
        const QMetaObject *meta = object->metaObject();
        // The notify signals are known only at run time, so the connection is made by index. That
        // needs changed() to be declared as a slot; taking no arguments, it fits a signal with any
        // arguments.
        const int slot = metaObject()->indexOfSlot("changed()");
        // Every notify signal of the object's own properties, and every change of a model's rows.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal())
                QMetaObject::connect(object, property.notifySignalIndex(), this, slot);
        }
        if (auto *model = qobject_cast<QAbstractItemModel *>(object)) {
            connect(model, &QAbstractItemModel::rowsInserted, this, &ScreenProbe::changed);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &ScreenProbe::changed);
            connect(model, &QAbstractItemModel::rowsMoved, this, &ScreenProbe::changed);
            connect(model, &QAbstractItemModel::modelReset, this, &ScreenProbe::changed);
            connect(model, &QAbstractItemModel::layoutChanged, this, &ScreenProbe::changed);
            connect(model, &QAbstractItemModel::dataChanged, this, &ScreenProbe::changed);
        }
    };
    for (QObject *object : pageObjects(page))
        follow(object);
    for (QAbstractItemModel *model : pageModels(page))
        follow(model);
}

// Polls every 10 ms, but a normal figure does not depend on the polling: with 300 ms of quiet, a
// last change at 400 ms and a frame at 412 ms, the check can pass from 700 ms on and reports 412.
// On a timeout the time of the check is reported instead.
Shown ScreenProbe::waitShown(
    const QString &pageName, const std::function<bool(QQuickItem *page)> &ready, int quietMs, int timeoutMs)
{
    Shown shown;
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    int rescan = 0;
    Clock::time_point until;
    bool forcedFrame = false;
    connect(&check, &QTimer::timeout, &loop, [&] {
        const auto now = Clock::now();
        if (msSince(_begin, now) > timeoutMs) {
            shown.timedOut = true;
            std::fprintf(stderr, "%s after %d ms: %s\n", qPrintable(pageName), timeoutMs,
                qPrintable(_page ? describe(_page) : u"not on screen"_s));
            until = now;
            loop.quit();
            return;
        }
        // A page destroyed during the wait turns _page null and is looked up again. Finding it
        // counts as a change, so the quiet time starts there and earlier frames do not count.
        if (!_page) {
            _page = page(pageName);
            if (!_page)
                return;
            _lastChange = now;
        }
        // The screen's objects may come after its page (loaders, bound views).
        if (++rescan % 10 == 0)
            watch(_page);
        if (msSince(_lastChange, now) < quietMs || !settled(_page) || !ready(_page))
            return;
        std::lock_guard lock(_framesLock);
        const auto frame = std::find_if(
            _frames.begin(), _frames.end(), [&](const Clock::time_point &t) { return t >= _lastChange; });
        if (frame != _frames.end()) {
            until = *frame;
            loop.quit();
        } else if (!forcedFrame) {
            // Nothing on screen changed with the last change: ask for a frame to be sure.
            forcedFrame = true;
            // One frame is asked for per wait. If none has come more than 800 ms after the last
            // change, with the default quiet time, the change itself is taken as the end.
            _window->update();
        } else if (msSince(_lastChange, now) > quietMs + 500) {
            until = _lastChange;
            loop.quit();
        }
    });
    watch(page(pageName) ? page(pageName) : _window->contentItem());
    check.start();
    loop.exec();
    shown.shownMs = msSince(_begin, until);
    double stall = 0;
    for (const auto &[end, gap] : _gaps) {
        // The start is worked back from the end and the length. A gap that merely overlaps the
        // measured span counts in full: with the end at 412 ms, one from 405 to 465 ms gives 60.
        const auto start = end
            - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(gap));
        if (end > _begin && start < until)
            stall = std::max(stall, gap);
    }
    // A gap still open at the frame (the thread busy when the frame came) counts as well.
    if (_lastTick < until)
        stall = std::max(stall, msSince(_lastTick, until));
    shown.stallMs = stall;
    return shown;
}

// The end is the moment of the check that found the condition true, not a frame. The condition is
// tried before the time limit, so one met at the last check is no timeout.
Shown ScreenProbe::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    Shown shown;
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    Clock::time_point until;
    connect(&check, &QTimer::timeout, &loop, [&] {
        until = Clock::now();
        if (done())
            loop.quit();
        else if (msSince(_begin, until) > timeoutMs) {
            shown.timedOut = true;
            loop.quit();
        }
    });
    check.start();
    if (!done())
        loop.exec();
    else
        until = Clock::now();
    shown.shownMs = msSince(_begin, until);
    double stall = 0;
    for (const auto &[end, gap] : _gaps) {
        if (end > _begin)
            stall = std::max(stall, gap);
    }
    shown.stallMs = stall;
    return shown;
}

std::vector<double> ScreenProbe::scrollFrames(QPointF at, int frames)
{
    std::vector<double> intervals;
    // The innermost scrolling item under the point, to say how far the wheel moved it.
    QQuickItem *flickable = nullptr;
    // A hidden item, or one the point lies outside, is skipped with its whole subtree. Deeper
    // items are visited later and overwrite the outer ones, so the innermost stays.
    std::function<void(QQuickItem *)> search = [&](QQuickItem *item) {
        if (!item->isVisible() || !item->contains(item->mapFromScene(at)))
            return;
        if (item->inherits("QQuickFlickable"))
            flickable = item;
        for (QQuickItem *child : item->childItems())
            search(child);
    };
    search(_window->contentItem());
    if (!flickable)
        std::fprintf(stderr, "nothing scrolls under the middle of the page\n");
    _scrolledPx = 0;
    qreal lastY = flickable ? flickable->property("contentY").toReal() : 0;
    const QPointF global = _window->mapToGlobal(at);
    const auto frameCount = [this] {
        std::lock_guard lock(_framesLock);
        return _frames.size();
    };
    {
        std::lock_guard lock(_framesLock);
        _frames.clear();
    }
    std::optional<Clock::time_point> previous;
    // One more event than intervals, as the first frame only gives a starting point: 120 intervals
    // take 121 notches, 60 down and 61 up.
    for (int k = 0; k < frames + 1; ++k) {
        const size_t before = frameCount();
        // One notch of a mouse wheel, down for the first half and back up after.
        const int notch = k < (frames + 1) / 2 ? -120 : 120;
        QWheelEvent event(at, global, QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized);
        // The wheel's speed is taken from the events' times.
        event.setTimestamp(ulong(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count()));
        QCoreApplication::sendEvent(_window, &event);
        const auto sent = Clock::now();
        // frameCount() takes the lock itself and the mutex is not recursive, so this loop runs
        // without holding it. With no frame in two seconds the run ends early and returns the
        // intervals so far.
        while (frameCount() == before && msSince(sent, Clock::now()) < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::lock_guard lock(_framesLock);
        if (_frames.size() == before)
            break;
        if (flickable) {
            const qreal y = flickable->property("contentY").toReal();
            _scrolledPx += std::abs(y - lastY);
            lastY = y;
        }
        const Clock::time_point frame = _frames.back();
        if (previous)
            intervals.push_back(msSince(*previous, frame));
        previous = frame;
    }
    return intervals;
}

// Works in rounds of one second and tests the limit between them, so a call can run past maxMs by
// a round.
void ScreenProbe::waitResponsive(int maxMs)
{
    const auto start = Clock::now();
    while (msSince(start, Clock::now()) < maxMs) {
        const auto from = Clock::now();
        idle(1000);
        const bool served = std::none_of(
            _gaps.begin(), _gaps.end(), [&](const auto &gap) { return gap.first > from && gap.second > 50; });
        // A gap is recorded only at its closing tick. If the second ends before that tick, the age
        // of the last one shows the stall.
        if (served && msSince(_lastTick, Clock::now()) < 50)
            return;
    }
}

void ScreenProbe::idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace tovira::bench
