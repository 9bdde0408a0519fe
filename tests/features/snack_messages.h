#pragma once

#include "core/theme/snack_bar_queue.h"
#include "main/app_services.h"

#include <QObject>

namespace tovira::test {

/// How many messages were put up on the snack bar since it was made, shown or still queued.
/// Dialog answers resume in the order they were given, so once a later accepted action has
/// shown its message, a cancelled one that went ahead anyway would have put up its own first.
class SnackMessages
{
public:
    SnackMessages()
        : _queue(AppServices::instance()->snackBar())
        , _pending(_queue->pending())
    {
        // Putting a message up raises the queue's length; showing or clearing one lowers it.
        _connection = QObject::connect(_queue, &SnackBarQueue::pendingChanged, [this] {
            const int now = _queue->pending();
            if (now > _pending)
                _count += now - _pending;
            _pending = now;
        });
    }
    ~SnackMessages() { QObject::disconnect(_connection); }
    SnackMessages(const SnackMessages &) = delete;
    SnackMessages &operator=(const SnackMessages &) = delete;

    [[nodiscard]] int count() const { return _count; }

private:
    SnackBarQueue *_queue;
    int _pending;
    int _count = 0;
    QMetaObject::Connection _connection;
};

} // namespace tovira::test
