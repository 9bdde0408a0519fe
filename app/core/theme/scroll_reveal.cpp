#include "core/theme/scroll_reveal.h"

#include <QtGlobal>

#include <algorithm>

namespace tovira {

namespace {

// A field's label stands about this far above its box, its message this far below.
constexpr ScrollReveal::Room fieldRoom { 32, 24 };

bool isVerticalArea(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable") && item->property("contentHeight").toReal() > item->height();
}

void showIn(QQuickItem *area, const QQuickItem *item, ScrollReveal::Room room)
{
    auto *content = area->property("contentItem").value<QQuickItem *>();
    if (!content)
        return;
    // A text area that is itself the area's content keeps its cursor in view on its own.
    if (item->parentItem() == content && item->inherits("QQuickTextEdit"))
        return;
    const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const qreal now = area->property("contentY").toReal();
    const qreal height = area->height();
    const qreal top = box.top() - room.above;
    const qreal bottom = box.bottom() + room.below;
    qreal target = now;
    if (top < now || bottom - top > height)
        target = top;
    else if (bottom > now + height)
        target = bottom - height;
    const qreal first = area->property("originY").toReal() - area->property("topMargin").toReal();
    const qreal last = area->property("originY").toReal() + area->property("contentHeight").toReal()
        + area->property("bottomMargin").toReal() - height;
    target = std::clamp(target, first, std::max(first, last));
    if (qAbs(target - now) < 0.5)
        return;
    QMetaObject::invokeMethod(area, "cancelFlick");
    area->setProperty("contentY", target);
}

} // namespace

bool ScrollReveal::isField(const QQuickItem *item)
{
    // The dialogs, pages and areas that hold the fields take focus too, but showing them would
    // move the view for nothing.
    if (item->inherits("QQuickPopupItem") || item->inherits("QQuickPane") || item->inherits("QQuickFlickable")
        || item->inherits("QQuickScrollView") || item->inherits("QQuickRootItem"))
        return false;
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")
        || item->inherits("QQuickControl");
}

void ScrollReveal::show(QQuickItem *item, Room room)
{
    if (!item || !item->isVisible())
        return;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (isVerticalArea(up))
            showIn(up, item, room);
    }
}

void ScrollReveal::reveal(QQuickItem *item)
{
    if (!item || !item->window())
        return;
    _messages.append(item);
    _schedule(item->window());
}

void ScrollReveal::followFocus(QQuickWindow *window)
{
    if (_focusWindow == window)
        return;
    QObject::disconnect(_focusConnection);
    _focusWindow = window;
    if (!window)
        return;
    _focusConnection = connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
        QQuickItem *focused = _focusWindow ? _focusWindow->activeFocusItem() : nullptr;
        if (!focused || !isField(focused))
            return;
        _focused = focused;
        _schedule(_focusWindow);
    });
}

void ScrollReveal::_schedule(QQuickWindow *window)
{
    if (_scheduledOn == window && _frameConnection)
        return;
    QObject::disconnect(_frameConnection);
    _scheduledOn = window;
    // The window lays out its items (a message just shown, a row just added) before it
    // animates the next frame; positions read earlier are those of the last frame.
    _frameConnection = connect(window, &QQuickWindow::afterAnimating, this, &ScrollReveal::_showPending);
    window->update();
}

void ScrollReveal::_showPending()
{
    QObject::disconnect(_frameConnection);
    _scheduledOn.clear();
    // The focused field first; a message that appears with it is then shown over it.
    if (QQuickItem *focused = _focused.data())
        show(focused, fieldRoom);
    _focused.clear();
    QQuickItem *first = nullptr;
    qreal firstY = 0;
    for (const QPointer<QQuickItem> &message : std::as_const(_messages)) {
        if (!message || !message->isVisible())
            continue;
        const qreal y = message->mapToScene(QPointF(0, 0)).y();
        if (!first || y < firstY) {
            first = message.data();
            firstY = y;
        }
    }
    _messages.clear();
    show(first, Room {});
}

} // namespace tovira
