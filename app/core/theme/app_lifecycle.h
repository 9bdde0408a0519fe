#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The application's life-cycle state, derived from Qt's application state and the main
/// window's visibility, and reported to observers as it changes.
///
/// States are ordered from the foreground down: resumed, inactive, hidden, paused, detached.
/// A change passes through the states between the old and the new one (minimising reports
/// inactive, hidden, then paused), except that leaving detached goes straight to the new state.
class AppLifecycle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppServices.lifecycle")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum class State { Resumed, Inactive, Hidden, Paused, Detached };
    Q_ENUM(State)

    explicit AppLifecycle(QObject *parent = nullptr);

    [[nodiscard]] State state() const { return _state; }

    /// Follows this window from now on (the root window); null stops following. The state
    /// read at this moment is taken as the start, without a report.
    Q_INVOKABLE void watchWindow(QWindow *window);

    /// The state for one reading of the platform: a window that is not shown (closed) is
    /// detached, a minimised one paused; otherwise Qt's application state decides.
    [[nodiscard]] static State derive(Qt::ApplicationState applicationState, QWindow::Visibility visibility);

    /// Takes a new reading and reports the resulting changes.
    void update(Qt::ApplicationState applicationState, QWindow::Visibility visibility);

Q_SIGNALS:
    /// Once for every state passed through, in order.
    void stateChanged(tovira::AppLifecycle::State state);

private:
    void _read();

    State _state = State::Resumed;
    QPointer<QWindow> _window;
    QMetaObject::Connection _visibilityConnection;
};

} // namespace tovira
