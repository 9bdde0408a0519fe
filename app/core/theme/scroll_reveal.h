#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// Brings items into the view of the scrolling areas that hold them: the field that takes the
/// window's focus (Tab, a click, a form's own focusing) and a form's first message when it
/// appears after a save, so that nothing the user must read or type sits below the fold.
class ScrollReveal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Room kept above and below a shown item: a field's label sits above it, its message below.
    struct Room
    {
        qreal above = 8;
        qreal below = 8;
    };

    /// Scrolls every vertical scrolling area that holds the item, innermost first, by the
    /// least that shows it whole with its room; one taller than the area shows its top.
    static void show(QQuickItem *item, Room room);
    /// A control or editor that focus rests on and that is shown when it takes the focus.
    [[nodiscard]] static bool isField(const QQuickItem *item);

    /// Shows the item once the window has laid out its latest changes. Of the items asked for
    /// before that, the one highest in the window is shown: a form's first message.
    Q_INVOKABLE void reveal(QQuickItem *item);

    /// Shows each field that the window's focus moves to, with its label and message.
    Q_INVOKABLE void followFocus(QQuickWindow *window);

private:
    void _schedule(QQuickWindow *window);
    void _showPending();

    QPointer<QQuickWindow> _focusWindow;
    QMetaObject::Connection _focusConnection;
    QPointer<QQuickItem> _focused;
    QList<QPointer<QQuickItem>> _messages;
    QPointer<QQuickWindow> _scheduledOn;
    QMetaObject::Connection _frameConnection;
};

} // namespace tovira
