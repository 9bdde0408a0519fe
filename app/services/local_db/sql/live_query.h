#pragma once

#include "services/local_db/sql/sql_database.h"
#include "services/local_db/sql/subscription.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tovira {

/// Receives a live query's deliveries.
template<class T>
struct LiveListenerCallbacks
{
    std::function<void(const T &)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

/// One listener of a live query: runs the query soon after it starts listening and again after
/// every announced write to a table it reads. Runs start in a later turn of the event loop, so a
/// delivery never happens inside a write; announcements that arrive before a run starts are
/// served by that one run, and one arriving during a run leads to one more run.
template<class T>
class LiveListener final : public LiveFollower, public std::enable_shared_from_this<LiveListener<T>>
{
public:
    using Runner = std::function<QCoro::Task<T>()>;

    LiveListener(
        SqlDatabase *database, QSet<QString> tables, Runner runner, LiveListenerCallbacks<T> callbacks)
        : _database(database)
        , _tables(std::move(tables))
        , _runner(std::move(runner))
        , _callbacks(std::move(callbacks))
    {
    }

    [[nodiscard]] const QSet<QString> &tables() const override { return _tables; }

    void trigger() override
    {
        if (_cancelled || !_database)
            return;
        if (_running) {
            _dirty = true;
            return;
        }
        if (_scheduled)
            return;
        _scheduled = true;
        QTimer::singleShot(0, _database.data(), [weak = this->weak_from_this()] {
            if (auto self = weak.lock())
                self->start();
        });
    }

    void finish() override
    {
        if (_cancelled)
            return;
        _cancelled = true;
        if (_callbacks.onDone)
            _callbacks.onDone();
    }

    void cancel()
    {
        _cancelled = true;
        if (_database)
            _database->removeLiveFollower(this);
    }

private:
    void start()
    {
        _scheduled = false;
        if (_cancelled || !_database)
            return;
        // Reading inside another caller's open transaction would see its uncommitted rows.
        if (_database->isInTransaction()) {
            _database->deferUntilTransactionEnds(this->weak_from_this());
            return;
        }
        _running = true;
        run(this->shared_from_this());
    }

    static QCoro::Task<> run(std::shared_ptr<LiveListener> self)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await self->_runner());
        } catch (...) {
            error = std::current_exception();
        }
        self->_running = false;
        if (self->_cancelled)
            co_return;
        try {
            if (error) {
                if (self->_callbacks.onError)
                    self->_callbacks.onError(error);
            } else if (self->_callbacks.onData) {
                self->_callbacks.onData(*result);
            }
        } catch (...) {
            // A listener's own failure must not end the stream for the others.
        }
        if (self->_dirty) {
            self->_dirty = false;
            self->trigger();
        }
    }

    QPointer<SqlDatabase> _database;
    QSet<QString> _tables;
    Runner _runner;
    LiveListenerCallbacks<T> _callbacks;
    bool _scheduled = false;
    bool _running = false;
    bool _dirty = false;
    bool _cancelled = false;
};

/// A live query: a stream of complete results of one query, delivered when a listener starts
/// and again after every write to a table it reads. Each listener runs the query on its own.
/// Errors arrive as error deliveries and the listener stays subscribed.
template<class T>
class LiveQuery
{
public:
    using Runner = std::function<QCoro::Task<T>()>;

    LiveQuery(SqlDatabase *database, QSet<QString> tables, Runner runner)
        : _database(database)
        , _tables(std::move(tables))
        , _runner(std::move(runner))
    {
    }

    [[nodiscard]] Subscription listen(std::function<void(const T &)> onData,
        std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {}) const
    {
        auto listener = std::make_shared<LiveListener<T>>(_database, _tables, _runner,
            LiveListenerCallbacks<T> { std::move(onData), std::move(onError), std::move(onDone) });
        _database->addLiveFollower(listener.get());
        listener->trigger();
        return Subscription([listener] { listener->cancel(); });
    }

    /// The first result, as a listener would get it, without following later writes.
    [[nodiscard]] QCoro::Task<T> first() const { return _runner(); }

    /// The same stream with each result converted.
    template<class F>
    [[nodiscard]] auto map(F convert) const -> LiveQuery<std::invoke_result_t<F &, const T &>>
    {
        using U = std::invoke_result_t<F &, const T &>;
        return LiveQuery<U>(
            _database, _tables, [runner = _runner, convert]() { return mapped<U>(runner, convert); });
    }

    [[nodiscard]] const QSet<QString> &tables() const { return _tables; }
    [[nodiscard]] SqlDatabase *database() const { return _database; }

private:
    template<class U, class F>
    static QCoro::Task<U> mapped(Runner runner, F convert)
    {
        co_return convert(co_await runner());
    }

    SqlDatabase *_database;
    QSet<QString> _tables;
    Runner _runner;
};

} // namespace tovira
