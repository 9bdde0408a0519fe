/*
 * Holds start-up actions in _waiting while _holding is set, then hands them to the event loop when
 * markFirstFrame() opens the gate, called by the fallback timer if by nothing sooner.
 */
#include "main/startup_milestones.h"

#include <QTimer>

namespace tovira {

StartupMilestones *StartupMilestones::instance()
{
    static StartupMilestones milestones;
    return &milestones;
}

void StartupMilestones::holdUntilFirstFrame(int fallbackMs)
{
    _holding = true;
    QTimer::singleShot(fallbackMs, this, &StartupMilestones::markFirstFrame);
}

void StartupMilestones::markFirstFrame()
{
    // The fallback timer still fires after a frame has opened the gate; that later call ends here.
    if (!_holding)
        return;
    _holding = false;
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto &[context, action] : waiting) {
        if (context)
            QTimer::singleShot(0, context.data(), std::move(action));
    }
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
    if (_figuresReported)
        return;
    _figuresReported = true;
    Q_EMIT dashboardFiguresShown();
}

} // namespace tovira
