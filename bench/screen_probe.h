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
struct Shown
{
    double shownMs = -1;
    double stallMs = -1;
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
        int quietMs = 300, int timeoutMs = 600'000);
    /// Stall and time from begin() until `done` holds (for moments that are no list, such as
    /// the dashboard's figures reported).
    Shown waitUntil(const std::function<bool()> &done, int timeoutMs = 180'000);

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
    QPointer<QQuickItem> _page;
};

} // namespace tovira::bench
