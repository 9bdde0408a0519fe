/*
 * Plays queued messages one at a time. show() appends and starts playback when nothing is on
 * screen; the single-shot timer or a caller ends the current message through dismissCurrent(),
 * which pulls the next until the queue is empty.
 */
#include "core/theme/snack_bar_queue.h"

namespace tovira {

SnackBarQueue::SnackBarQueue(QObject *parent)
    : QObject(parent)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &SnackBarQueue::dismissCurrent);
}

void SnackBarQueue::show(const QString &message, int durationMs)
{
    // A duration of zero or less falls back to the default of 4000 ms.
    _queue.enqueue({ message, durationMs > 0 ? durationMs : defaultDurationMs });
    Q_EMIT pendingChanged();
    if (!_showing)
        _showNext();
}

void SnackBarQueue::dismissCurrent()
{
    if (!_showing)
        return;
    _timer.stop();
    _showing = false;
    _current = {};
    // Listeners see showing as false between two messages, even when the next follows at once.
    Q_EMIT currentChanged();
    _showNext();
}

void SnackBarQueue::clear()
{
    _timer.stop();
    const bool hadQueue = !_queue.isEmpty();
    _queue.clear();
    if (hadQueue)
        Q_EMIT pendingChanged();
    if (_showing) {
        _showing = false;
        _current = {};
        Q_EMIT currentChanged();
    }
}

void SnackBarQueue::_showNext()
{
    if (_queue.isEmpty())
        return;
    _current = _queue.dequeue();
    _showing = true;
    Q_EMIT pendingChanged();
    Q_EMIT currentChanged();
    _timer.start(_current.durationMs);
}

} // namespace tovira
