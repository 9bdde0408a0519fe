/*
 * Runs SQL straight on a SQLite handle and turns the engine's error codes into SqlError. A
 * connection either owns its handle, from open(), or borrows it; moving from it, close() and
 * release() leave the handle null, and execute() and query() refuse a null handle. query()
 * prepares, binds, steps and converts in that order, with Statement finalising on return and on
 * throw.
 */
#include "services/local_db/platform/raw_sqlite_connection.h"

#include <sqlite3.h>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// Finalises a prepared statement on every path.
struct Statement
{
    sqlite3_stmt *handle = nullptr;
    // Finalising a null handle does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(handle); }
};

int bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // Tested before the type, so a typed but null value is bound as NULL, not as 0 or empty text.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // The listed integer types share one 64-bit path; a bool true is stored as 1.
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array
        // dies on return, before the statement is stepped.
        return sqlite3_bind_blob64(
            statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        // Strings and types not listed above are bound as UTF-8 text.
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(
            statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB:
        // QByteArray copies the data here, since SQLite's pointer is valid only until the next
        // step or finalise.
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
            sqlite3_column_bytes(statement, column)));
    default:
        // NULL becomes an invalid QVariant; the column's key still appears in the row.
        return QVariant();
    }
}

} // namespace

RawSqliteConnection::RawSqliteConnection(sqlite3 *handle, bool owned)
    : _handle(handle)
    , _owned(owned)
{
}

RawSqliteConnection RawSqliteConnection::open(const QString &path)
{
    sqlite3 *handle = nullptr;
    // A connection is only ever used by the thread that opened it, so it takes no lock of its
    // own around each call (every column read of a result would otherwise enter one).
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before the check, because SQLite usually hands out a handle even when opening fails:
    // fail() reads its message, and the throw then closes it.
    RawSqliteConnection connection(handle, true);
    if (code != SQLITE_OK)
        connection.fail(code);
    return connection;
}

RawSqliteConnection RawSqliteConnection::borrow(sqlite3 *handle)
{
    return RawSqliteConnection(handle, false);
}

RawSqliteConnection::RawSqliteConnection(RawSqliteConnection &&other) noexcept
    : _handle(std::exchange(other._handle, nullptr))
    , _owned(other._owned)
{
}

RawSqliteConnection &RawSqliteConnection::operator=(RawSqliteConnection &&other) noexcept
{
    // Without this test a self-move would close the handle it is meant to keep.
    if (this != &other) {
        close();
        _handle = std::exchange(other._handle, nullptr);
        _owned = other._owned;
    }
    return *this;
}

RawSqliteConnection::~RawSqliteConnection()
{
    close();
}

void RawSqliteConnection::close()
{
    // sqlite3_close_v2 puts off the real close while statements are still unfinalised, instead of
    // refusing it.
    if (_owned && _handle)
        sqlite3_close_v2(_handle);
    _handle = nullptr;
}

sqlite3 *RawSqliteConnection::release()
{
    return std::exchange(_handle, nullptr);
}

void RawSqliteConnection::fail(int code) const
{
    const QString message
        = _handle ? QString::fromUtf8(sqlite3_errmsg(_handle)) : QString::fromUtf8(sqlite3_errstr(code));
    throw SqlError(message, code);
}

void RawSqliteConnection::execute(const QString &sql)
{
    if (!_handle)
        throw SqlError(u"The connection is closed."_s, SQLITE_MISUSE);
    // Runs every statement in the text and stops at the first error; earlier ones stay in effect
    // unless a transaction is rolled back.
    const int code = sqlite3_exec(_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

QList<QVariantMap> RawSqliteConnection::query(const QString &sql, const QVariantList &parameters)
{
    if (!_handle)
        throw SqlError(u"The connection is closed."_s, SQLITE_MISUSE);
    Statement statement;
    const QByteArray text = sql.toUtf8();
    // Compiles only the first statement of the text, unlike execute().
    int code = sqlite3_prepare_v2(_handle, text.constData(), int(text.size()), &statement.handle, nullptr);
    if (code != SQLITE_OK)
        fail(code);
    for (int i = 0; i < parameters.size(); ++i) {
        // SQLite numbers parameters from 1, so parameters.at(0) fills the first placeholder. A
        // value too many fails with a range error, and a placeholder left without a value reads as
        // NULL.
        code = bind(statement.handle, i + 1, parameters.at(i));
        if (code != SQLITE_OK)
            fail(code);
    }
    QList<QVariantMap> rows;
    const int columns = sqlite3_column_count(statement.handle);
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        QVariantMap row;
        // Rows are keyed by column name, so of two result columns both named id only the later
        // value remains; give them aliases.
        for (int column = 0; column < columns; ++column)
            row.insert(QString::fromUtf8(sqlite3_column_name(statement.handle, column)),
                columnValue(statement.handle, column));
        rows.append(row);
    }
    // The loop ends on any code but SQLITE_ROW, and only SQLITE_DONE means a complete result;
    // otherwise the rows read so far are dropped with the throw.
    if (code != SQLITE_DONE)
        fail(code);
    return rows;
}

} // namespace tovira
