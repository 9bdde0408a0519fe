#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace tovira {

/// The moments of a start-up that screens and the timing output care about: the window's first
/// frame and the dashboard's figures shown. Screens hand their first reads to
/// `afterFirstFrame`, so that the first frame shows their loading state instead of waiting for
/// a query. Until the start-up holds the gate (tests, later windows) the actions run at once.
class StartupMilestones : public QObject
{
    Q_OBJECT

public:
    static StartupMilestones *instance();

    /// The window is about to be loaded: actions wait for its first frame, or for `fallbackMs`
    /// when no frame comes (a window that is never exposed).
    void holdUntilFirstFrame(int fallbackMs = 3000);
    /// The first frame was swapped: the waiting actions run, each in a later turn of the loop.
    void markFirstFrame();
    /// Runs the action now, or after the first frame while the gate is held; dropped when the
    /// context is gone by then.
    void afterFirstFrame(QObject *context, std::function<void()> action);
    [[nodiscard]] bool holding() const { return _holding; }

    /// The dashboard shows all of its figures; reported once.
    void markDashboardFigures();

Q_SIGNALS:
    void dashboardFiguresShown();

private:
    bool _holding = false;
    bool _figuresReported = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> _waiting;
};

} // namespace tovira
