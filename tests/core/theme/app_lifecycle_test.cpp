/*
 * Checks how the application state and the window's visibility combine into one lifecycle state,
 * and which stateChanged signals a move between states emits. The derivation is tested on its own
 * as a static function. The later tests feed readings through update() or watchWindow() and read
 * the signals from a spy, which is cleared between steps so that a list holds one step's reports.
 */
#include "core/theme/app_lifecycle.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using State = AppLifecycle::State;

namespace {

// One spy entry is the argument list of one emission, so the result keeps the order in which the
// states were reported.
QList<State> reported(const QSignalSpy &spy)
{
    QList<State> states;
    for (const QList<QVariant> &call : spy)
        states.append(call.at(0).value<State>());
    return states;
}

} // namespace

TEST(AppLifecycle, DerivesTheStateFromApplicationStateAndVisibility)
{
    struct Case
    {
        Qt::ApplicationState application;
        QWindow::Visibility visibility;
        State expected;
    };
    // Visibility can outweigh the application state: a minimized window turns Inactive into
    // Paused, and a hidden one gives Detached even while the application is active.
    const Case cases[] = {
        { Qt::ApplicationActive, QWindow::Windowed, State::Resumed },
        { Qt::ApplicationActive, QWindow::Maximized, State::Resumed },
        { Qt::ApplicationInactive, QWindow::Windowed, State::Inactive },
        { Qt::ApplicationHidden, QWindow::Windowed, State::Hidden },
        { Qt::ApplicationSuspended, QWindow::Windowed, State::Paused },
        { Qt::ApplicationInactive, QWindow::Minimized, State::Paused },
        { Qt::ApplicationActive, QWindow::Hidden, State::Detached },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        EXPECT_EQ(AppLifecycle::derive(c.application, c.visibility), c.expected);
    }
}

TEST(AppLifecycle, ChangesPassThroughTheStatesBetween)
{
    AppLifecycle lifecycle;
    QSignalSpy spy(&lifecycle, &AppLifecycle::stateChanged);

    lifecycle.update(Qt::ApplicationInactive, QWindow::Minimized);
    EXPECT_EQ(reported(spy), (QList<State> { State::Inactive, State::Hidden, State::Paused }));
    spy.clear();

    lifecycle.update(Qt::ApplicationActive, QWindow::Windowed);
    EXPECT_EQ(reported(spy), (QList<State> { State::Hidden, State::Inactive, State::Resumed }));
    spy.clear();

    // The same reading twice reports nothing.
    lifecycle.update(Qt::ApplicationActive, QWindow::Windowed);
    EXPECT_TRUE(spy.isEmpty());

    // Only the final report is pinned here, not the states passed on the way.
    lifecycle.update(Qt::ApplicationInactive, QWindow::Hidden);
    EXPECT_EQ(reported(spy).last(), State::Detached);
    spy.clear();
    // Coming back from detached reports the new state alone.
    lifecycle.update(Qt::ApplicationActive, QWindow::Windowed);
    EXPECT_EQ(reported(spy), (QList<State> { State::Resumed }));
}

TEST(AppLifecycle, FirstReadingOfAWindowIsNotAChangeThroughPaused)
{
    AppLifecycle lifecycle;
    QSignalSpy spy(&lifecycle, &AppLifecycle::stateChanged);
    QWindow window; // not shown yet
    lifecycle.watchWindow(&window);
    EXPECT_EQ(lifecycle.state(), State::Detached);
    EXPECT_TRUE(spy.isEmpty());
    window.show();
    // The window system decides when the window appears and whether it becomes active, so the
    // expected state is derived from live values and polled.
    QTRY_COMPARE(
        lifecycle.state(), AppLifecycle::derive(QGuiApplication::applicationState(), window.visibility()));
    EXPECT_FALSE(reported(spy).contains(State::Paused));
}
