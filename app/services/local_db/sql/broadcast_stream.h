#pragma once

#include "services/local_db/sql/subscription.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace tovira {

/// A stream with any number of listeners, each getting the values added while it listens, in a
/// later turn of the event loop. When the last listener cancels, the stream's cancel action runs
/// and nothing more is delivered; dropping every handle and listener runs it too.
template<class T>
class BroadcastStream
{
public:
    /// `context` carries the queued deliveries; none arrive once it is gone.
    BroadcastStream(QObject *context, std::function<void()> onLastCancel)
        : _state(std::make_shared<State>(context, std::move(onLastCancel)))
    {
    }

    [[nodiscard]] Subscription listen(std::function<void(const T &)> onData) const
    {
        const int id = _state->nextId++;
        _state->listeners.emplace(id, std::move(onData));
        return Subscription([state = _state, id] { state->remove(id); });
    }

    void add(const T &value) const { _state->add(value); }
    /// A function that adds to the stream while it lives, without keeping it alive.
    [[nodiscard]] std::function<void(const T &)> sink() const
    {
        return [weak = std::weak_ptr<State>(_state)](const T &value) {
            if (auto state = weak.lock())
                state->add(value);
        };
    }
    [[nodiscard]] bool isCancelled() const { return _state->cancelled; }
    [[nodiscard]] int listenerCount() const { return int(_state->listeners.size()); }

private:
    struct State : std::enable_shared_from_this<State>
    {
        State(QObject *context, std::function<void()> cancel)
            : context(context)
            , onLastCancel(std::move(cancel))
        {
        }
        ~State() { end(); }

        void add(const T &value)
        {
            if (cancelled || !context)
                return;
            QTimer::singleShot(0, context.data(), [weak = this->weak_from_this(), value] {
                auto self = weak.lock();
                if (!self || self->cancelled)
                    return;
                // A listener may cancel itself or others while being called.
                std::vector<int> ids;
                for (const auto &entry : self->listeners)
                    ids.push_back(entry.first);
                for (int id : ids) {
                    const auto it = self->listeners.find(id);
                    if (it != self->listeners.end())
                        it->second(value);
                }
            });
        }
        void remove(int id)
        {
            listeners.erase(id);
            if (listeners.empty())
                end();
        }
        void end()
        {
            if (cancelled)
                return;
            cancelled = true;
            if (auto cancel = std::exchange(onLastCancel, nullptr))
                cancel();
        }

        QPointer<QObject> context;
        std::function<void()> onLastCancel;
        std::map<int, std::function<void(const T &)>> listeners;
        int nextId = 0;
        bool cancelled = false;
    };

    std::shared_ptr<State> _state;
};

} // namespace tovira
