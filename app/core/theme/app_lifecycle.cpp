/*
 * Merges the application state and one window's visibility into a single state. Signals from
 * either source lead to _read, which reads both afresh and passes them to update, where _state
 * moves to the result of derive. Signals are ignored until watchWindow has been given a window.
 */
#include "core/theme/app_lifecycle.h"

#include <QGuiApplication>

namespace tovira {

AppLifecycle::AppLifecycle(QObject *parent)
    : QObject(parent)
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::_read);
}

void AppLifecycle::watchWindow(QWindow *window)
{
    // Keeps the previous window from triggering further readings.
    disconnect(_visibilityConnection);
    _window = window;
    if (!window)
        return;
    _visibilityConnection = connect(window, &QWindow::visibilityChanged, this, &AppLifecycle::_read);
    // The first reading is where the run starts, not a change: a window not shown yet would
    // otherwise report paused and detached before the first frame.
    _state = derive(QGuiApplication::applicationState(), window->visibility());
}

AppLifecycle::State AppLifecycle::derive(
    Qt::ApplicationState applicationState, QWindow::Visibility visibility)
{
    // Visibility is tested before the application state, so a minimised window is Paused even
    // while the application is still active.
    if (visibility == QWindow::Hidden)
        return State::Detached;
    if (visibility == QWindow::Minimized || applicationState == Qt::ApplicationSuspended)
        return State::Paused;
    if (applicationState == Qt::ApplicationHidden)
        return State::Hidden;
    if (applicationState == Qt::ApplicationInactive)
        return State::Inactive;
    return State::Resumed;
}

void AppLifecycle::update(Qt::ApplicationState applicationState, QWindow::Visibility visibility)
{
    const State target = derive(applicationState, visibility);
    if (target == _state)
        return;
    if (_state == State::Detached) {
        _state = target;
        Q_EMIT stateChanged(_state);
        return;
    }
    // Stepping relies on the enumerators' order. From Paused (3) to Resumed (0) the step is -1 and
    // the reports are Hidden, Inactive, Resumed; _state is set before each one, so an observer
    // reading state() sees the reported value.
    const int step = target > _state ? 1 : -1;
    while (_state != target) {
        _state = static_cast<State>(static_cast<int>(_state) + step);
        Q_EMIT stateChanged(_state);
    }
}

void AppLifecycle::_read()
{
    // The QPointer turns null when the window is destroyed, so later application changes are
    // dropped.
    if (!_window)
        return;
    update(QGuiApplication::applicationState(), _window->visibility());
}

} // namespace tovira
