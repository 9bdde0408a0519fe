/*
 * Builds the INSERT, UPDATE and DELETE statements for described tables and reports what they wrote
 * to the registered live followers. Outside a transaction a write is reported at once; inside one
 * it is gathered per nesting level in _pendingAnnouncements, passed outwards at each inner commit
 * and reported at the outermost one. A second mechanism lets a held transaction pause for the
 * event loop: coroutines that must not join it park their handles in _turnWaiters and are resumed
 * from a queued call after it ends. Apart from the atomic run counter, this state has no locking,
 * so it belongs to one thread.
 */
#include "services/local_db/sql/sql_database.h"

#include <QCoroTimer>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// The text a primary key is known by in announcements, whatever its kind.
QString keyText(const SqlValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    return {};
}

/// The one primary-key column of a table, when it has exactly one.
std::optional<ColumnDescription> singleKeyOf(const TableDescription &table)
{
    // A composite key is refused like a missing one, because announcements name a row by a single
    // text. Callers then announce the whole table.
    std::vector<ColumnDescription> key = table.primaryKey();
    if (key.size() != 1)
        return std::nullopt;
    return key.front();
}

// The values come out in the iteration order of the columns, which is the order in which the
// statement builders write their "?" marks. Both must walk the same ColumnValues, or values would
// be bound to the wrong columns.
QList<SqlValue> boundValues(const ColumnValues &values)
{
    QList<SqlValue> bound;
    bound.reserve(qsizetype(values.size()));
    for (const auto &entry : values)
        bound.append(toSqlValue(entry.second));
    return bound;
}

// Shared by all databases of the process. It returns to zero only if each countLiveRun(true) is
// matched by one countLiveRun(false).
std::atomic<int> liveRuns = 0;

} // namespace

int SqlDatabase::liveRunsUnderWay()
{
    return liveRuns.load();
}

void SqlDatabase::countLiveRun(bool underWay)
{
    liveRuns += underWay ? 1 : -1;
}

SqlDatabase::SqlDatabase(QObject *parent)
    : QObject(parent)
{
}

SqlDatabase::~SqlDatabase()
{
    finishLiveQueries();
}

qint64 SqlDatabase::executeInsert(
    SqlConnection &connection, const TableDescription &table, const ColumnValues &values, bool upsert)
{
    QString sql = u"INSERT INTO "_s + quoteIdentifier(table.actualTableName());
    if (values.empty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList names;
        QStringList marks;
        for (const auto &entry : values) {
            names.append(quoteIdentifier(entry.first));
            marks.append(u"?"_s);
        }
        sql += u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
        // With key id and values id and name, the clause becomes ON CONFLICT (id) DO UPDATE SET id
        // = excluded.id, name = excluded.name. Columns not in the values are not assigned, so an
        // existing row keeps them.
        if (upsert) {
            QStringList key;
            for (const ColumnDescription &column : table.primaryKey())
                key.append(column.quotedName());
            QStringList assignments;
            // The proposed row is referred to under the alias "excluded".
            for (const auto &entry : values)
                assignments.append(quoteIdentifier(entry.first) + u" = "_s + quoteIdentifier(u"excluded")
                    + u'.' + quoteIdentifier(entry.first));
            sql += u" ON CONFLICT ("_s + key.join(u", "_s) + u") DO UPDATE SET "_s
                + assignments.join(u", "_s);
        }
    }
    connection.run(sql, boundValues(values));
    const qint64 rowId = connection.lastInsertRowId();
    const std::optional<ColumnDescription> key = singleKeyOf(table);
    // The row can be named only when its key was among the given values. If SQLite or a column
    // default chose the key, the search ends at cend() and the whole table is announced.
    const auto written = !key ? values.cend()
                              : std::find_if(values.cbegin(), values.cend(),
                                  [&key](const auto &entry) { return entry.first == key->name(); });
    if (written != values.cend())
        announceRows(table.actualTableName(), { keyText(toSqlValue(written->second)) });
    else
        announce(table.actualTableName());
    return rowId;
}

// Needs at least one value, since SET cannot be empty; updateRows returns before calling it
// otherwise.
qint64 SqlDatabase::executeUpdate(SqlConnection &connection, const TableDescription &table,
    const SqlExpression &filter, const ColumnValues &values)
{
    QStringList assignments;
    for (const auto &entry : values)
        assignments.append(quoteIdentifier(entry.first) + u" = ?"_s);
    QString sql
        = u"UPDATE "_s + quoteIdentifier(table.actualTableName()) + u" SET "_s + assignments.join(u", "_s);
    // Binding is positional: SET a = ?, b = ? WHERE c = ? needs the two assigned values first and
    // the filter's argument third.
    QList<SqlValue> arguments = boundValues(values);
    if (!filter.isEmpty()) {
        sql += u" WHERE "_s + filter.sql();
        arguments += filter.arguments();
    }
    return runAnnounced(connection, table, sql, arguments, values);
}

qint64 SqlDatabase::executeDelete(
    SqlConnection &connection, const TableDescription &table, const SqlExpression &filter)
{
    QString sql = u"DELETE FROM "_s + quoteIdentifier(table.actualTableName());
    // An empty filter adds no WHERE, so every row of the table is deleted.
    if (!filter.isEmpty())
        sql += u" WHERE "_s + filter.sql();
    return runAnnounced(connection, table, sql, filter.arguments(), {});
}

qint64 SqlDatabase::runAnnounced(SqlConnection &connection, const TableDescription &table, QString sql,
    const QList<SqlValue> &arguments, const ColumnValues &assigned)
{
    // The statement gives back the keys of the rows it changed, so that live lists read only
    // those again; not when it changes a key itself (the row's old key would go unnamed).
    const std::optional<ColumnDescription> key = singleKeyOf(table);
    const bool keyAssigned = key
        && std::any_of(assigned.cbegin(), assigned.cend(),
            [&key](const auto &entry) { return entry.first == key->name(); });
    if (!key || keyAssigned) {
        const qint64 changed = connection.run(sql, arguments);
        if (changed > 0)
            announce(table.actualTableName());
        return changed;
    }
    qint64 changed = 0;
    QSet<QString> keys;
    connection.forEachRow(
        sql + u" RETURNING "_s + key->quotedName() + u';', arguments, [&](const SqlValue *values, int) {
            // RETURNING gives one row per changed row, so counting them replaces the change count
            // that run() would give.
            ++changed;
            // The set may grow to one key past the limit, so that going over it can be told from
            // just reaching it: with a limit of 3, ten changed rows leave 4 keys, while the count
            // still reaches 10.
            if (keys.size() <= WrittenRows::keyLimit)
                keys.insert(keyText(values[0]));
        });
    if (changed > 0)
        announceRows(table.actualTableName(), keys);
    return changed;
}

struct SqlDatabase::TurnAwaiter
{
    SqlDatabase &database;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    // Suspends unconditionally and parks the handle; resumeTurnWaiters() is what continues it.
    void await_suspend(std::coroutine_handle<> waiting) { database._turnWaiters.push_back(waiting); }
    void await_resume() const noexcept { }
};

QCoro::Task<void> SqlDatabase::waitForWritingTurn(bool anyHolder)
{
    QPointer<SqlDatabase> self(this);
    // Checked again after each resume, because a waiter resumed earlier in the same round may have
    // started another held transaction. With anyHolder the wait goes on even while the holder is
    // running, which keeps two held transactions apart.
    while (_writesHeld && (anyHolder || !_holderRunning)) {
        co_await TurnAwaiter { *this };
        if (!self)
            throw SqlError(QStringLiteral("The database connection is closed."));
    }
}

QCoro::Task<void> SqlDatabase::yieldHeldTransaction()
{
    if (!_writesHeld || !yieldsInsideHeldTransactions)
        co_return;
    QPointer<SqlDatabase> self(this);
    // While this is false, mustWaitForWritingTurn() is true for whoever runs during the pause. It
    // is set back before the holder continues, or the holder's own next statement would wait for
    // its own transaction to end.
    _holderRunning = false;
    // A zero timer runs after the events already queued: input, painting, the lists' deliveries.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (self)
        _holderRunning = true;
}

void SqlDatabase::releaseWrites()
{
    _writesHeld = false;
    _holderRunning = false;
    // One posted resume for all the waiters, however many held transactions end before it runs:
    // a queued signal resumed a waiter once per end, and a second resume ran a coroutine that
    // had already finished (queued calls are delivered even after their connection is cut).
    if (_turnWaiters.empty() || _turnResumePosted)
        return;
    _turnResumePosted = true;
    QMetaObject::invokeMethod(
        this, [this] { resumeTurnWaiters(); }, Qt::QueuedConnection);
}

void SqlDatabase::resumeTurnWaiters()
{
    // Cleared before resuming, so that a held transaction ending during the loop can post a new
    // round. The list is moved out first because resumed coroutines may append to _turnWaiters
    // while it is being walked.
    _turnResumePosted = false;
    // A waiter finding the writes held again waits anew.
    const std::vector<std::coroutine_handle<>> waiting = std::exchange(_turnWaiters, {});
    for (const std::coroutine_handle<> waiter : waiting)
        waiter.resume();
}

// The list of announcements grows only after BEGIN or SAVEPOINT succeeded, so its size follows the
// open levels and isInTransaction() can rely on it.
void SqlDatabase::beginTransactionLevel(SqlConnection &connection)
{
    connection.beginTransaction();
    _pendingAnnouncements.emplace_back();
}

void SqlDatabase::commitTransactionLevel(SqlConnection &connection)
{
    // Must come before the pop: if the commit throws, the level's entry is still there for
    // rollbackTransactionLevel() to discard.
    connection.commitTransaction();
    WrittenRows written = std::move(_pendingAnnouncements.back());
    _pendingAnnouncements.pop_back();
    // An inner commit is not final, as the outer level can still roll back. With two levels, the
    // inner one's rows join the outer entry and followers hear of both together at the outer
    // commit.
    if (!_pendingAnnouncements.empty()) {
        _pendingAnnouncements.back().unite(written);
        return;
    }
    notifyFollowers(written);
    releaseDeferred();
}

void SqlDatabase::rollbackTransactionLevel(SqlConnection &connection)
{
    connection.rollbackTransaction();
    if (_pendingAnnouncements.empty())
        return;
    // Drops what this level wrote, including what its committed inner levels had passed up.
    // Deferred followers are still released at the outermost level, since they wait for the
    // transaction's end and not for its success.
    _pendingAnnouncements.pop_back();
    if (_pendingAnnouncements.empty())
        releaseDeferred();
}

void SqlDatabase::announce(const QString &tableName)
{
    WrittenRows written;
    written.addTable(tableName);
    announceWritten(written);
}

void SqlDatabase::announceRows(const QString &tableName, const QSet<QString> &keys)
{
    WrittenRows written;
    written.addRows(tableName, keys);
    announceWritten(written);
}

void SqlDatabase::announceWritten(const WrittenRows &written)
{
    // Only the innermost level takes the write, so rolling that level back forgets exactly its own
    // announcements.
    if (!_pendingAnnouncements.empty()) {
        _pendingAnnouncements.back().unite(written);
        return;
    }
    notifyFollowers(written);
}

void SqlDatabase::notifyFollowers(const WrittenRows &written)
{
    if (written.isEmpty())
        return;
    // A trigger may add or remove followers; work on a copy and skip the ones removed.
    const QList<LiveFollower *> followers = _followers;
    for (LiveFollower *follower : followers) {
        // The membership test comes first, so a follower removed by an earlier trigger is not
        // dereferenced through the copied list.
        if (_followers.contains(follower) && written.touches(follower->tables()))
            follower->trigger(written);
    }
}

void SqlDatabase::releaseDeferred()
{
    // Taken out before the loop, so a follower that defers itself again during its trigger lands
    // in the fresh list. Weak pointers let followers destroyed in the meantime drop out, and the
    // empty WrittenRows says that nothing new was written.
    auto deferred = std::exchange(_deferred, {});
    for (const auto &weak : deferred) {
        if (auto follower = weak.lock())
            follower->trigger({});
    }
}

void SqlDatabase::addLiveFollower(LiveFollower *follower)
{
    _followers.append(follower);
}

void SqlDatabase::removeLiveFollower(LiveFollower *follower)
{
    _followers.removeAll(follower);
}

void SqlDatabase::deferUntilTransactionEnds(std::weak_ptr<LiveFollower> follower)
{
    _deferred.push_back(std::move(follower));
}

void SqlDatabase::finishLiveQueries()
{
    // The list is emptied before any finish() runs, so a follower removing itself from there does
    // not disturb the loop, and a second call, such as the destructor's after a close, finds
    // nothing to end.
    const QList<LiveFollower *> followers = std::exchange(_followers, {});
    _deferred.clear();
    for (LiveFollower *follower : followers)
        follower->finish();
}

} // namespace tovira
