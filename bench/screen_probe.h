#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

class QAbstractItemModel;
class QQuickItem;
class QQuickWindow;

namespace tovira::bench {

/// One timed screen: request to the first frame after its lists stopped changing, and the
/// longest time the interface thread served no 5 ms timer meanwhile.
/// How long a screen may take before its figures are given as "more than" this.
inline constexpr int screenTimeoutMs = 60'000;

struct Shown
{
    double shownMs = -1;
    double stallMs = -1;
    /// Not shown within screenTimeoutMs: the shown figure is that bound, the stall the longest seen by then.
    bool timedOut = false;
};

/// Watches the window's frames, a 5 ms timer on the interface thread and the lists of the
/// current page: every item model a page's non-visual objects hold (the screens' C++ sides)
/// and the notify signals of those objects count as a change of the page.
class ScreenProbe : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    explicit ScreenProbe(QQuickWindow *window, QObject *parent = nullptr);

    /// Starts a measurement at the moment of the request.
    void begin();
    /// Runs the event loop until the page named `pageName` is on screen, `ready` holds for it,
    /// and nothing changed for `quietMs`; then the figures from begin() to the first frame
    /// after the last change.
    Shown waitShown(const QString &pageName, const std::function<bool(QQuickItem *page)> &ready,
        int quietMs = 300, int timeoutMs = screenTimeoutMs);
    /// Stall and time from begin() until `done` holds (for moments that are no list, such as
    /// the dashboard's figures reported).
    Shown waitUntil(const std::function<bool()> &done, int timeoutMs = screenTimeoutMs);

    /// The page of that object name under the window's content, if shown.
    [[nodiscard]] QQuickItem *page(const QString &objectName) const;
    /// The non-visual objects of a page (the screens' C++ sides and what QML declared).
    [[nodiscard]] static QList<QObject *> pageObjects(QQuickItem *page);
    /// The item models those objects hold, as children or through their properties.
    [[nodiscard]] static QList<QAbstractItemModel *> pageModels(QQuickItem *page);
    /// Whether no object of the page says it is loading or busy.
    [[nodiscard]] static bool settled(QQuickItem *page);
    /// What a timed-out wait saw of the page.
    [[nodiscard]] static QString describe(QQuickItem *page);

    /// Frame times while wheel events scroll the item under `at` (one notch a frame).
    [[nodiscard]] std::vector<double> scrollFrames(QPointF at, int frames);
    /// How far the last scrollFrames moved its scrolling item, in pixels up and down.
    [[nodiscard]] double scrolledPx() const { return _scrolledPx; }

    /// Runs the event loop until the interface thread served every tick of a whole second
    /// within 50 ms (work a page left behind has ended), or for at most `maxMs`.
    void waitResponsive(int maxMs = 300'000);
    /// Runs the event loop for `ms`.
    static void idle(int ms);
    [[nodiscard]] double sinceBeginMs() const;

private Q_SLOTS:
    void changed();

private:
    void tick();
    void watch(QQuickItem *page);
    [[nodiscard]] double msSince(Clock::time_point from, Clock::time_point to) const;

    QQuickWindow *_window;
    QTimer _ticker;
    Clock::time_point _begin;
    Clock::time_point _lastTick;
    Clock::time_point _lastChange;
    /// Gaps between ticks since begin(): where each ended and how long it was.
    std::vector<std::pair<Clock::time_point, double>> _gaps;
    std::mutex _framesLock;
    std::vector<Clock::time_point> _frames;
    QSet<QObject *> _watched;
    std::vector<QPointer<QObject>> _watchedAlive;
    QPointer<QQuickItem> _page;
    double _scrolledPx = 0;
};

} // namespace tovira::bench
