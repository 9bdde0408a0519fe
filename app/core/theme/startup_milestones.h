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
/// a query; background work of the start-up (the first synchronisation's push) goes to
/// `afterStartupSettled`, so that it does not run ahead of the figures on the one thread that
/// runs every statement. Until the start-up holds the gates (tests, later windows) the actions
/// run at once.
class StartupMilestones : public QObject
{
    Q_OBJECT

public:
    static StartupMilestones *instance();

    /// The window is about to be loaded: actions wait for its first frame, or for `fallbackMs`
    /// when no frame comes (a window that is never exposed).
    /// The settling gate is held too: it opens at the dashboard's figures, or `settleMs` after
    /// the first frame when the first page is another one (sign-in, the lock).
    void holdUntilFirstFrame(int fallbackMs = 3000, int settleMs = 2000);
    /// The first frame was swapped: the waiting actions run, each in a later turn of the loop.
    void markFirstFrame();
    /// Runs the action now, or after the first frame while the gate is held; dropped when the
    /// context is gone by then.
    void afterFirstFrame(QObject *context, std::function<void()> action);
    [[nodiscard]] bool holding() const { return _holding; }
    /// Runs the action now, or once the start-up has settled while that gate is held; dropped
    /// when the context is gone by then.
    void afterStartupSettled(QObject *context, std::function<void()> action);
    [[nodiscard]] bool settling() const { return _settling; }

    /// The dashboard shows all of its figures; reported once.
    void markDashboardFigures();

Q_SIGNALS:
    void dashboardFiguresShown();

private:
    using Waiting = std::vector<std::pair<QPointer<QObject>, std::function<void()>>>;
    static void runLater(Waiting waiting);
    void settle();

    bool _holding = false;
    bool _settling = false;
    int _settleMs = 2000;
    bool _figuresReported = false;
    Waiting _waiting;
    Waiting _waitingForSettle;
};

} // namespace tovira
