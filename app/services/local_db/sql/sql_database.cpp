#include "services/local_db/sql/sql_database.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QList<SqlValue> boundValues(const ColumnValues &values)
{
    QList<SqlValue> bound;
    bound.reserve(qsizetype(values.size()));
    for (const auto &entry : values)
        bound.append(toSqlValue(entry.second));
    return bound;
}

} // namespace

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
    announce(table.actualTableName());
    return rowId;
}

qint64 SqlDatabase::executeUpdate(SqlConnection &connection, const TableDescription &table,
    const SqlExpression &filter, const ColumnValues &values)
{
    QStringList assignments;
    for (const auto &entry : values)
        assignments.append(quoteIdentifier(entry.first) + u" = ?"_s);
    QString sql
        = u"UPDATE "_s + quoteIdentifier(table.actualTableName()) + u" SET "_s + assignments.join(u", "_s);
    QList<SqlValue> arguments = boundValues(values);
    if (!filter.isEmpty()) {
        sql += u" WHERE "_s + filter.sql();
        arguments += filter.arguments();
    }
    const qint64 changed = connection.run(sql, arguments);
    if (changed > 0)
        announce(table.actualTableName());
    return changed;
}

qint64 SqlDatabase::executeDelete(
    SqlConnection &connection, const TableDescription &table, const SqlExpression &filter)
{
    QString sql = u"DELETE FROM "_s + quoteIdentifier(table.actualTableName());
    if (!filter.isEmpty())
        sql += u" WHERE "_s + filter.sql();
    const qint64 changed = connection.run(sql, filter.arguments());
    if (changed > 0)
        announce(table.actualTableName());
    return changed;
}

void SqlDatabase::beginTransactionLevel(SqlConnection &connection)
{
    connection.beginTransaction();
    _pendingAnnouncements.emplace_back();
}

void SqlDatabase::commitTransactionLevel(SqlConnection &connection)
{
    connection.commitTransaction();
    QSet<QString> tables = std::move(_pendingAnnouncements.back());
    _pendingAnnouncements.pop_back();
    if (!_pendingAnnouncements.empty()) {
        _pendingAnnouncements.back().unite(tables);
        return;
    }
    notifyFollowers(tables);
    releaseDeferred();
}

void SqlDatabase::rollbackTransactionLevel(SqlConnection &connection)
{
    connection.rollbackTransaction();
    if (_pendingAnnouncements.empty())
        return;
    _pendingAnnouncements.pop_back();
    if (_pendingAnnouncements.empty())
        releaseDeferred();
}

void SqlDatabase::announce(const QString &tableName)
{
    if (!_pendingAnnouncements.empty()) {
        _pendingAnnouncements.back().insert(tableName);
        return;
    }
    notifyFollowers({ tableName });
}

void SqlDatabase::notifyFollowers(const QSet<QString> &tables)
{
    if (tables.isEmpty())
        return;
    // A trigger may add or remove followers; work on a copy and skip the ones removed.
    const QList<LiveFollower *> followers = _followers;
    for (LiveFollower *follower : followers) {
        if (_followers.contains(follower) && follower->tables().intersects(tables))
            follower->trigger();
    }
}

void SqlDatabase::releaseDeferred()
{
    auto deferred = std::exchange(_deferred, {});
    for (const auto &weak : deferred) {
        if (auto follower = weak.lock())
            follower->trigger();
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
    const QList<LiveFollower *> followers = std::exchange(_followers, {});
    _deferred.clear();
    for (LiveFollower *follower : followers)
        follower->finish();
}

} // namespace tovira
