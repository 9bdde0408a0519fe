#pragma once

#include "services/local_db/sql/reading_connection.h"
#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_errors.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/sql/table_description.h"
#include "services/local_db/sql/written_rows.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace tovira {

/// Something that follows writes to a set of tables: a live query's listener.
class LiveFollower
{
public:
    virtual ~LiveFollower() = default;
    [[nodiscard]] virtual const QSet<QString> &tables() const = 0;
    /// A table it reads was written (those rows, or nothing new when empty): run again soon
    /// (queued on the event loop).
    virtual void trigger(const WrittenRows &written) = 0;
    /// The database is closing: end the stream.
    virtual void finish() = 0;
};

template<class T>
struct TaskValue;
template<class T>
struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};

/// The query layer's side of a database object: the four write forms with their integrity
/// check, transactions (nested levels use savepoints) and the live-query rule (a write that
/// changed rows announces its table, once per transaction at its commit, never on rollback,
/// and every live query reading it runs again in a later turn of the event loop).
///
/// The database object derives from it and supplies openedConnection(), which waits for the
/// lazy opening and gives the open connection (or throws the opening's error). Its close()
/// should call finishLiveQueries() before closing the connection.
class SqlDatabase : public QObject
{
    Q_OBJECT

public:
    explicit SqlDatabase(QObject *parent = nullptr);
    ~SqlDatabase() override;

    [[nodiscard]] virtual QCoro::Task<SqlConnection *> openedConnection() = 0;

    /// Runs a live query's read: on the reading connection's worker when the database has one,
    /// else on the writing connection. Either way it waits for the opening, and it sees every
    /// write committed before it started (never a transaction still running).
    template<class T>
    QCoro::Task<T> readAway(std::function<T(SqlConnection &)> reader)
    {
        QPointer<SqlDatabase> self(this);
        SqlConnection *connection = co_await openedConnection();
        if (ReadingConnection *reading = readingConnection()) {
            std::optional<T> result;
            try {
                auto away = reading->read(reader);
                result.emplace(co_await std::move(away));
            } catch (const WritingConnectionNeeded &) {
            }
            if (result)
                co_return std::move(*result);
            if (!self)
                throw SqlError(QStringLiteral("The database connection is closed."));
            connection = co_await openedConnection();
        }
        co_return reader(*connection);
    }
    /// Runs a read on the writing connection, where it also sees the running transaction.
    template<class T>
    QCoro::Task<T> readHere(std::function<T(SqlConnection &)> reader)
    {
        if (mustWaitForWritingTurn())
            co_await waitForWritingTurn();
        SqlConnection *connection = co_await openedConnection();
        co_return reader(*connection);
    }

    /// Integrity check as an insert, then one INSERT of the present slots. Gives the row id.
    template<class Table>
    QCoro::Task<qint64> insertRow(Table table, typename Table::Companion changes)
    {
        const ColumnValues values = checkedValues(table, changes, true);
        if (mustWaitForWritingTurn())
            co_await waitForWritingTurn();
        SqlConnection *connection = co_await openedConnection();
        co_return executeInsert(*connection, table, values, false);
    }

    /// Integrity check as an insert, then one INSERT that on a primary-key conflict updates the
    /// present slots of the existing row instead; absent slots keep their stored values.
    template<class Table>
    QCoro::Task<qint64> upsertRow(Table table, typename Table::Companion changes)
    {
        const ColumnValues values = checkedValues(table, changes, true);
        if (mustWaitForWritingTurn())
            co_await waitForWritingTurn();
        SqlConnection *connection = co_await openedConnection();
        co_return executeInsert(*connection, table, values, true);
    }

    /// Sets the present slots in every row matching the filter; gives the number of rows changed.
    /// With no present slot nothing runs and 0 is given.
    template<class Table>
    QCoro::Task<qint64> updateRows(Table table, SqlExpression filter, typename Table::Companion changes)
    {
        const ColumnValues values = checkedValues(table, changes, false);
        if (values.empty())
            co_return 0;
        if (mustWaitForWritingTurn())
            co_await waitForWritingTurn();
        SqlConnection *connection = co_await openedConnection();
        co_return executeUpdate(*connection, table, filter, values);
    }

    /// Deletes the rows matching the filter; gives the number of rows deleted.
    template<class Table>
    QCoro::Task<qint64> deleteRows(Table table, SqlExpression filter)
    {
        if (mustWaitForWritingTurn())
            co_await waitForWritingTurn();
        SqlConnection *connection = co_await openedConnection();
        co_return executeDelete(*connection, table, filter);
    }

    /// Runs the action's statements as one transaction; inside a running transaction as a
    /// savepoint of it. A failure rolls the level back and is passed on.
    template<class F>
    auto transaction(F action) -> std::invoke_result_t<F &>
    {
        using Result = typename TaskValue<std::invoke_result_t<F &>>::type;
        if (mustWaitForWritingTurn())
            co_await waitForWritingTurn();
        SqlConnection *connection = co_await openedConnection();
        beginTransactionLevel(*connection);
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result {};
        try {
            if constexpr (std::is_void_v<Result>)
                co_await action();
            else
                result.emplace(co_await action());
            commitTransactionLevel(*connection);
        } catch (...) {
            error = std::current_exception();
            rollbackTransactionLevel(*connection);
        }
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(*result);
    }

    /// One transaction, as transaction() runs it, during which the action lets the event loop
    /// run (awaiting yieldHeldTransaction() between slices of its work), so that a long local
    /// batch does not hold the interface. Meanwhile every other write and every read on the
    /// writing connection waits for the transaction's end instead of joining it; the live lists'
    /// reads go on, on the reading connection, seeing the state before the transaction.
    template<class F>
    auto heldTransaction(F action) -> std::invoke_result_t<F &>
    {
        using Result = typename TaskValue<std::invoke_result_t<F &>>::type;
        if (mustWaitForWritingTurn() || _writesHeld)
            co_await waitForWritingTurn(true);
        // Inside another's transaction (a caller awaiting between its statements), it becomes a
        // level of that one and cannot hold the others back: it then runs in one go.
        if (isInTransaction())
            co_return co_await transaction(std::move(action));
        _writesHeld = true;
        _holderRunning = true;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result {};
        try {
            if constexpr (std::is_void_v<Result>)
                co_await transaction(std::move(action));
            else
                result.emplace(co_await transaction(std::move(action)));
        } catch (...) {
            error = std::current_exception();
        }
        releaseWrites();
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(*result);
    }
    /// Inside heldTransaction's action: one turn of the event loop, other writers held back
    /// (nothing when the transaction does not hold them).
    QCoro::Task<void> yieldHeldTransaction();
    /// Whether yieldHeldTransaction() lets the event loop run; only the sync benchmark turns it
    /// off, to time a held merge in one go beside the sliced one.
    static inline bool yieldsInsideHeldTransactions = true;

    [[nodiscard]] bool isInTransaction() const { return !_pendingAnnouncements.empty(); }

    /// A write changed rows of the table (deferred to the commit inside a transaction).
    void announce(const QString &tableName);
    /// A write changed the rows of the table with those primary keys.
    void announceRows(const QString &tableName, const QSet<QString> &keys);

    void addLiveFollower(LiveFollower *follower);
    void removeLiveFollower(LiveFollower *follower);
    /// Holds a follower's run back until the running transaction has ended.
    void deferUntilTransactionEnds(std::weak_ptr<LiveFollower> follower);
    /// Ends every live query of the object: their streams finish and follow no more writes.
    void finishLiveQueries();
    /// How many listeners currently follow writes.
    [[nodiscard]] int liveFollowerCount() const { return int(_followers.size()); }
    /// How many live-query listeners of every database have a run scheduled, waiting for a
    /// transaction or under way: none once every list has delivered what was written. Reads run
    /// on a worker, so this is how a test or a benchmark waits for the lists to settle.
    [[nodiscard]] static int liveRunsUnderWay();
    /// A listener's run was scheduled (true) or it has delivered and waits for writes (false).
    static void countLiveRun(bool underWay);

protected:
    /// The connection for live queries' reads, once the database is open with one.
    [[nodiscard]] virtual ReadingConnection *readingConnection() { return nullptr; }

    /// A held transaction is open and its holder is not the one running now.
    [[nodiscard]] bool mustWaitForWritingTurn() const { return _writesHeld && !_holderRunning; }
    /// Waits (without holding the thread) until no held transaction is open; `anyHolder`: also
    /// while its holder runs.
    QCoro::Task<void> waitForWritingTurn(bool anyHolder = false);

    [[nodiscard]] static ColumnValues checkedValues(const auto &table, const auto &changes, bool isInserting)
    {
        const IntegrityReport report = table.validateIntegrity(changes, isInserting);
        if (!report.isEmpty())
            throw IntegrityError(report.errorText(changes.toString()));
        return changes.toColumns();
    }

    qint64 executeInsert(
        SqlConnection &connection, const TableDescription &table, const ColumnValues &values, bool upsert);
    qint64 executeUpdate(SqlConnection &connection, const TableDescription &table,
        const SqlExpression &filter, const ColumnValues &values);
    qint64 executeDelete(
        SqlConnection &connection, const TableDescription &table, const SqlExpression &filter);

    void beginTransactionLevel(SqlConnection &connection);
    void commitTransactionLevel(SqlConnection &connection);
    void rollbackTransactionLevel(SqlConnection &connection);

private:
    /// Runs an UPDATE or DELETE and announces the rows it changed (by key where it can tell).
    qint64 runAnnounced(SqlConnection &connection, const TableDescription &table, QString sql,
        const QList<SqlValue> &arguments, const ColumnValues &assigned);
    void announceWritten(const WrittenRows &written);
    void notifyFollowers(const WrittenRows &written);
    void releaseDeferred();
    void releaseWrites();
    void resumeTurnWaiters();

    struct TurnAwaiter;

    bool _writesHeld = false;
    bool _holderRunning = false;
    /// The coroutines waiting for the end of a held transaction, each resumed once.
    std::vector<std::coroutine_handle<>> _turnWaiters;
    bool _turnResumePosted = false;

    QList<LiveFollower *> _followers;
    std::vector<std::weak_ptr<LiveFollower>> _deferred;
    std::vector<WrittenRows> _pendingAnnouncements;
};

} // namespace tovira
