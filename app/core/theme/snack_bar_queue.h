#pragma once

#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The messages of the snack-bar host, shown one at a time in the order they were asked for.
///
/// It lives at the root, above the page stack, so a message outlives the page that showed it.
class SnackBarQueue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppServices.snackBar")
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(int pending READ pending NOTIFY pendingChanged)

public:
    static constexpr int defaultDurationMs = 4000;

    explicit SnackBarQueue(QObject *parent = nullptr);

    [[nodiscard]] QString message() const { return _current.message; }
    [[nodiscard]] bool showing() const { return _showing; }
    [[nodiscard]] int pending() const { return static_cast<int>(_queue.size()); }

    /// Queues a message; it shows after those before it, for the given time.
    Q_INVOKABLE void show(const QString &message, int durationMs = defaultDurationMs);
    /// Ends the message on screen early (the host's close action); the next one follows.
    Q_INVOKABLE void dismissCurrent();
    /// Drops every message, shown or waiting.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void currentChanged();
    void pendingChanged();

private:
    struct Entry
    {
        QString message;
        int durationMs = defaultDurationMs;
    };

    void _showNext();

    QQueue<Entry> _queue;
    Entry _current;
    bool _showing = false;
    QTimer _timer;
};

} // namespace tovira
