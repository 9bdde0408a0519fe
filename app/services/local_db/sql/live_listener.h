#pragma once

#include "services/local_db/sql/sql_database.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>

#include <any>
#include <exception>
#include <functional>
#include <memory>

namespace tovira {

/// Receives a live query's deliveries.
struct LiveListenerCallbacks
{
    std::function<void(const std::any &)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

/// One listener of a live query: runs the query soon after it starts listening and again after
/// every announced write to a table it reads. Runs start in a later turn of the event loop, so a
/// delivery never happens inside a write; announcements that arrive before a run starts are
/// served by that one run (which is told all the rows they wrote), and one arriving during a run
/// leads to one more run.
class LiveListener final : public LiveFollower, public std::enable_shared_from_this<LiveListener>
{
public:
    using Runner = std::function<QCoro::Task<std::any>(const WrittenRows &)>;

    LiveListener(SqlDatabase *database, QSet<QString> tables, Runner runner, LiveListenerCallbacks callbacks);
    ~LiveListener() override;

    [[nodiscard]] const QSet<QString> &tables() const override { return _tables; }
    void trigger(const WrittenRows &written) override;
    void finish() override;
    void cancel();

private:
    void setUnderWay(bool underWay);
    void start();
    static QCoro::Task<> run(std::shared_ptr<LiveListener> self, WrittenRows written);

    QPointer<SqlDatabase> _database;
    QSet<QString> _tables;
    Runner _runner;
    LiveListenerCallbacks _callbacks;
    WrittenRows _written;
    bool _scheduled = false;
    bool _running = false;
    bool _dirty = false;
    bool _cancelled = false;
    bool _underWay = false;
};

/// Starts a listener of `tables` whose runs are `runner`'s, from everything on.
[[nodiscard]] std::shared_ptr<LiveListener> startListener(
    SqlDatabase *database, QSet<QString> tables, LiveListener::Runner runner, LiveListenerCallbacks callbacks);

} // namespace tovira
