#pragma once

#include "services/sync/sync_scheduler.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace tovira::test {

/// A clock for the scheduler's timers that moves only when the test advances it. Timers
/// fire in the order they fall due; the event loop runs after each, so the coroutines they
/// start go as far as they can.
class FakeTimeline
{
public:
    using ms = std::chrono::milliseconds;

    [[nodiscard]] SyncTimerFactory factory()
    {
        return [this] { return std::make_unique<Timer>(*this); };
    }

    [[nodiscard]] ms now() const { return _now; }

    void advance(ms by)
    {
        const ms target = _now + by;
        while (Timer *next = _nextDue(target)) {
            _now = next->due;
            if (next->repeating)
                next->due += next->interval;
            else
                next->active = false;
            const std::function<void()> timeout = next->timeout;
            timeout();
            QCoreApplication::processEvents();
        }
        _now = target;
        QCoreApplication::processEvents();
    }

private:
    struct Timer final : SyncTimer
    {
        explicit Timer(FakeTimeline &line)
            : line(&line)
        {
            line._timers.push_back(this);
        }
        ~Timer() override { std::erase(line->_timers, this); }

        void start(ms interval_, bool repeating_, std::function<void()> timeout_) override
        {
            interval = interval_;
            repeating = repeating_;
            timeout = std::move(timeout_);
            due = line->_now + interval;
            active = true;
        }
        void stop() override { active = false; }

        FakeTimeline *line;
        ms interval {};
        ms due {};
        bool repeating = false;
        bool active = false;
        std::function<void()> timeout;
    };

    Timer *_nextDue(ms target)
    {
        Timer *next = nullptr;
        for (Timer *timer : _timers) {
            if (timer->active && timer->due <= target && (!next || timer->due < next->due))
                next = timer;
        }
        return next;
    }

    ms _now {};
    std::vector<Timer *> _timers;
};

} // namespace tovira::test
