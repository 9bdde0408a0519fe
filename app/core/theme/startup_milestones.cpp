/*
 * Holds start-up work behind two gates. holdUntilFirstFrame() closes both; markFirstFrame() opens
 * the first and starts the settling countdown, and settle() opens the second, from that countdown
 * or from markDashboardFigures(), whichever comes first. An action handed in while its gate is
 * open runs inside the call itself.
 */
#include "core/theme/startup_milestones.h"

#include <QTimer>

namespace tovira {

StartupMilestones *StartupMilestones::instance()
{
    static StartupMilestones milestones;
    return &milestones;
}

void StartupMilestones::holdUntilFirstFrame(int fallbackMs, int settleMs)
{
    _holding = true;
    _settling = true;
    _settleMs = settleMs;
    // The fallback takes the same path as a real frame; whichever comes second finds the gate open
    // and returns.
    QTimer::singleShot(fallbackMs, this, &StartupMilestones::markFirstFrame);
}

void StartupMilestones::runLater(Waiting waiting)
{
    for (auto &[context, action] : waiting) {
        if (context)
            QTimer::singleShot(0, context.data(), std::move(action));
    }
}

void StartupMilestones::markFirstFrame()
{
    if (!_holding)
        return;
    _holding = false;
    // The figures may have settled the start-up already, and then no countdown is needed.
    if (_settling)
        QTimer::singleShot(_settleMs, this, &StartupMilestones::settle);
    runLater(std::exchange(_waiting, {}));
}

void StartupMilestones::settle()
{
    if (!_settling)
        return;
    _settling = false;
    runLater(std::exchange(_waitingForSettle, {}));
}

void StartupMilestones::afterStartupSettled(QObject *context, std::function<void()> action)
{
    if (!_settling) {
        action();
        return;
    }
    _waitingForSettle.emplace_back(context, std::move(action));
}

void StartupMilestones::afterFirstFrame(QObject *context, std::function<void()> action)
{
    if (!_holding) {
        action();
        return;
    }
    _waiting.emplace_back(context, std::move(action));
}

void StartupMilestones::markDashboardFigures()
{
    settle();
    if (_figuresReported)
        return;
    _figuresReported = true;
    Q_EMIT dashboardFiguresShown();
}

} // namespace tovira
