#pragma once

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

namespace tovira::test {

/// Waits for the window to draw a frame asked for after what is queued now: the bindings have
/// run, and every item's polish (layouts, text) with them, since a frame polishes before it draws.
[[nodiscard]] inline bool waitForFrame(QQuickWindow *window, int timeoutMs = patienceMs)
{
    if (!window || !window->isVisible())
        return false;
    QCoreApplication::processEvents();
    int frames = 0;
    const QMetaObject::Connection counting
        = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    window->update();
    const bool drawn = QTest::qWaitFor([&frames] { return frames > 0; }, timeoutMs);
    QObject::disconnect(counting);
    return drawn;
}

namespace detail {

/// The object's class and name, and the nearest named object above it.
inline QString named(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        return name + u' ' + object->objectName();
    for (const QObject *up = object->parent(); up; up = up->parent()) {
        if (!up->objectName().isEmpty())
            return name + QStringLiteral(" in ") + up->objectName();
    }
    return name;
}

inline void unrestIn(const QQuickItem *item, QStringList &moving)
{
    if (!item->isVisible())
        return;
    // A page stack in its transition, a view or wheel still turning, a list still loading, or a
    // dim layer still fading in or out.
    if (item->inherits("QQuickStackView") && item->property("busy").toBool())
        moving.append(named(item) + QStringLiteral(" is changing pages"));
    if ((item->inherits("QQuickFlickable") || item->inherits("QQuickPathView"))
        && item->property("moving").toBool())
        moving.append(named(item) + QStringLiteral(" is moving"));
    // Loader.Loading: an asynchronous page or panel still being made.
    if (item->inherits("QQuickLoader") && item->property("status").toInt() == 2)
        moving.append(named(item) + QStringLiteral(" is loading its item"));
    if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool())
        moving.append(named(item) + QStringLiteral(" is running"));
    if (item->parentItem() && item->parentItem()->inherits("QQuickOverlay")
        && !item->inherits("QQuickPopupItem") && item->opacity() > 0.0 && item->opacity() < 1.0)
        moving.append(named(item) + QStringLiteral(" is fading"));
    // A wheel turning to its value: its current number is not yet in the middle.
    if (item->inherits("QQuickTumbler") && item->property("count").toInt() > 0) {
        if (const auto *current = item->property("currentItem").value<QQuickItem *>()) {
            const QPointF middle
                = current->mapToItem(item, QPointF(current->width() / 2, current->height() / 2));
            if (qAbs(middle.y() - item->height() / 2) > 0.5)
                moving.append(named(item) + QStringLiteral(" is turning"));
        }
    }
    const QList<QQuickItem *> children = item->childItems();
    for (const QQuickItem *child : children)
        unrestIn(child, moving);
}

} // namespace detail

/// What on the window is on its way somewhere: a popup in its opening or closing transition, a
/// page stack changing, a view moving, a list loading, a dim layer fading; empty at rest.
[[nodiscard]] inline QStringList unrest(const QQuickWindow *window)
{
    QStringList moving;
    const QList<QObject *> objects = window->findChildren<QObject *>();
    for (const QObject *each : objects) {
        // A popup is opened once its opening transition ended, and stays visible through its closing one.
        if (each->inherits("QQuickPopup")
            && each->property("visible").toBool() != each->property("opened").toBool())
            moving.append(detail::named(each) + QStringLiteral(" is opening or closing"));
    }
    detail::unrestIn(window->contentItem(), moving);
    return moving;
}

[[nodiscard]] inline bool isAtRest(const QQuickWindow *window)
{
    return unrest(window).isEmpty();
}

/// Waits until the window is at rest and stays so through a frame drawn then (a frame can set
/// a page's reads going); false past the deadline, saying what still moved.
[[nodiscard]] inline bool waitForRest(QQuickWindow *window, int timeoutMs = patienceMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (waitUntil([window] { return isAtRest(window); }, int(deadline.remainingTime()))
        && waitForFrame(window, int(deadline.remainingTime()))) {
        if (isAtRest(window))
            return true;
    }
    qWarning().noquote() << "not at rest:" << unrest(window).join(QStringLiteral("; "));
    return false;
}

/// Resizes the window and waits until its content has the new size and is at rest.
[[nodiscard]] inline bool resizeTo(QQuickWindow *window, int width, int height)
{
    window->resize(width, height);
    return waitUntil([window, width, height] {
        return qRound(window->contentItem()->width()) == width
            && qRound(window->contentItem()->height()) == height;
    }) && waitForRest(window);
}

} // namespace tovira::test
