/*
 * Runs SQL on one SQLite handle and turns its results into values, rows or compact batches.
 * Queries with arguments take a statement from a cache keyed by SQL text, bind, step to the end
 * and hand the statement back through its destructor, also when a row callback throws. Engine
 * failures become exceptions in one place, read from the handle before the statement is reset.
 * Transactions nest through a depth counter: the outermost is a real one, the inner ones are
 * savepoints. After closing, the handle is null and new work fails.
 */
#include "services/local_db/sql/sql_connection.h"

#include "services/local_db/sql/local_db_logging.h"
#include "services/local_db/sql/sql_errors.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

/// A prepared statement lent out for one run; reset and unbound when the run ends. A statement
/// already running (a query started inside another's row callback) gets a private copy.
class SqlConnection::Statement
{
public:
    Statement(SqlConnection &connection, const QString &sql)
        : _connection(connection)
    {
        // On a closed connection the cache is empty, so the lookup misses and prepare() throws.
        const auto it = connection._statements.constFind(sql);
        if (it != connection._statements.cend() && !sqlite3_stmt_busy(*it)) {
            _statement = *it;
        } else if (it == connection._statements.cend()) {
            // A statement that fails to compile throws here, before the insert, so the cache holds
            // only usable ones.
            _statement = connection.prepare(sql);
            connection._statements.insert(sql, _statement);
        } else {
            // Resetting the cached statement would cut off the outer query still stepping through
            // it. This copy stays out of the cache, and the destructor finalizes it.
            _statement = connection.prepare(sql);
            _owned = true;
        }
    }
    ~Statement()
    {
        if (_owned) {
            sqlite3_finalize(_statement);
        } else {
            // The reset ends the run even when rows were left unread, which also lets go of its
            // read lock. It keeps the bound values, so those are cleared separately; otherwise
            // large texts would stay in memory with the cached statement.
            sqlite3_reset(_statement);
            sqlite3_clear_bindings(_statement);
        }
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    [[nodiscard]] sqlite3_stmt *get() const { return _statement; }

private:
    SqlConnection &_connection;
    sqlite3_stmt *_statement = nullptr;
    bool _owned = false;
};

namespace {

/// Reads the columns of a result's rows. A text equal to the same column's text in the row
/// before is handed out as that row's string, shared: the clinic id, an author or a status
/// repeats down a whole result, and sharing it saves an allocation and a decoding per row. So is
/// a text equal to the row's first column: a followed list reads its key first, and the row's
/// own key column repeats it.
class ColumnReader
{
public:
    explicit ColumnReader(int count)
        : _last(size_t(count))
    {
    }

    // Columns must be read from 0 upwards within a row, since text() compares later columns with
    // the first one. Blobs take the text path too.
    SqlValue read(sqlite3_stmt *statement, int index)
    {
        switch (sqlite3_column_type(statement, index)) {
        case SQLITE_INTEGER:
            return other(index, qint64(sqlite3_column_int64(statement, index)));
        case SQLITE_FLOAT:
            return other(index, sqlite3_column_double(statement, index));
        case SQLITE_NULL:
            return other(index, std::monostate {});
        default:
            return text(index, reinterpret_cast<const char *>(sqlite3_column_text(statement, index)),
                size_t(sqlite3_column_bytes(statement, index)));
        }
    }

    SqlValue other(int index, SqlValue value)
    {
        // The text remembered for column 0 now belongs to an earlier row, so later columns must
        // not be matched against it as this row's key.
        if (index == 0)
            _firstIsText = false;
        return value;
    }

    SqlValue text(int index, const char *text, size_t size)
    {
        // With rows ("a1", "c9") and ("a2", "c9"), the second "c9" matches the bytes kept for
        // column 1 and returns the same QString. A NULL in between does not clear what is kept.
        LastText &last = _last[size_t(index)];
        if (index == 0)
            _firstIsText = true;
        if (last.holds(text, size))
            return last.text;
        if (index > 0 && _firstIsText && _last[0].holds(text, size)) {
            // Copies the whole entry, so that the next row's comparison in this column is against
            // this text.
            last = _last[0];
            return last.text;
        }
        last.bytes.assign(text, size);
        last.text = QString::fromUtf8(text, qsizetype(size));
        last.held = true;
        return last.text;
    }

private:
    struct LastText
    {
        // The raw UTF-8 is kept beside the decoded text so that a repeat is found by comparing
        // bytes, without decoding first.
        std::string bytes;
        QString text;
        bool held = false;

        [[nodiscard]] bool holds(const char *text, size_t size) const
        {
            return held && bytes.size() == size && std::memcmp(bytes.data(), text, size) == 0;
        }
    };
    std::vector<LastText> _last;
    bool _firstIsText = false;
};

} // namespace

SqlConnection::SqlConnection(sqlite3 *handle)
    : _handle(handle)
{
}

SqlConnection::~SqlConnection()
{
    close();
}

void SqlConnection::close()
{
    if (!_handle)
        return;
    // Cached statements go first: sqlite3_close_v2 puts off freeing a connection that still has
    // unfinalized statements.
    for (sqlite3_stmt *statement : std::as_const(_statements))
        sqlite3_finalize(statement);
    _statements.clear();
    sqlite3_close_v2(_handle);
    _handle = nullptr;
    // Closing ends an open transaction without committing it; with the depth at 0, a rollback
    // arriving afterwards returns at once.
    _depth = 0;
}

void SqlConnection::requireOpen() const
{
    if (!_handle)
        throw SqlError(u"The database connection is closed."_s);
}

// Every path throws, and callers rely on that: prepare() and the stepping loops have no other way
// out after an error. Call it before another SQLite call on the handle replaces the error it
// reads.
void SqlConnection::fail(int code, const QString &context) const
{
    const QString engine
        = _handle ? QString::fromUtf8(sqlite3_errmsg(_handle)) : QString::fromUtf8(sqlite3_errstr(code));
    const int extended = _handle ? sqlite3_extended_errcode(_handle) : code;
    // Logs the statement's text but not its bound values; hidden unless debug output is enabled
    // for the category.
    qCDebug(lcLocalDbSql) << "statement failed:" << context << "code" << extended;
    // The engine's words name neither the cause nor the outcome for the user: the statement
    // (and its transaction) was undone, and the file is as it was.
    if ((extended & 0xff) == SQLITE_FULL || engine == u"database or disk is full")
        throw SqlError(diskFullMessage(), extended);
    throw SqlError(engine, extended);
}

sqlite3_stmt *SqlConnection::prepare(const QString &sql)
{
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // The flag tells SQLite that the statement will be kept for long. With no tail pointer passed,
    // only the first statement in the text is compiled; several at once belong in execute().
    const int code = sqlite3_prepare_v3(
        _handle, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(code, sql);
    // SQLite reports success with a null statement for text holding only blanks or comments.
    if (!statement)
        throw SqlError(u"The statement is empty."_s);
    return statement;
}

void SqlConnection::bindAll(sqlite3_stmt *statement, const QList<SqlValue> &arguments)
{
    // SQLite treats an unbound parameter as NULL, so a missing argument would quietly change the
    // result instead of failing.
    if (sqlite3_bind_parameter_count(statement) != int(arguments.size()))
        throw SqlError(
            u"The statement expects %1 values, %2 were given."_s.arg(sqlite3_bind_parameter_count(statement))
                .arg(arguments.size()));
    for (int i = 0; i < int(arguments.size()); ++i) {
        const SqlValue &value = arguments.at(i);
        int code = SQLITE_OK;
        if (const auto *integer = std::get_if<qint64>(&value)) {
            code = sqlite3_bind_int64(statement, i + 1, *integer);
        } else if (const auto *real = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(statement, i + 1, *real);
        } else if (const auto *text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            // Parameters count from 1, the list from 0. SQLITE_TRANSIENT makes SQLite copy the
            // bytes, needed because the local buffer is gone before the statement is stepped.
            code = sqlite3_bind_text64(statement, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            code = sqlite3_bind_null(statement, i + 1);
        }
        if (code != SQLITE_OK)
            fail(code, u"bind"_s);
    }
}

// Runs every statement in the text, without arguments and past the cache; result rows are dropped.
void SqlConnection::execute(const QString &sql)
{
    requireOpen();
    char *message = nullptr;
    const int code = sqlite3_exec(_handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // The message can be freed before the check because fail() reads the error from the handle.
    sqlite3_free(message);
    if (code != SQLITE_OK)
        fail(code, sql);
}

qint64 SqlConnection::run(const QString &sql, const QList<SqlValue> &arguments)
{
    Statement statement(*this, sql);
    bindAll(statement.get(), arguments);
    int code = SQLITE_ROW;
    // Rows a statement returns are skipped, but it has to reach SQLITE_DONE for its work to be
    // complete.
    while (code == SQLITE_ROW)
        code = sqlite3_step(statement.get());
    if (code != SQLITE_DONE)
        fail(code, sql);
    // Counts the rows of the latest INSERT, UPDATE or DELETE; other statements leave the earlier
    // count standing.
    return sqlite3_changes64(_handle);
}

void SqlConnection::forEachRow(const QString &sql, const QList<SqlValue> &arguments,
    const std::function<void(const SqlValue *values, int count)> &onRow)
{
    Statement statement(*this, sql);
    bindAll(statement.get(), arguments);
    const int count = sqlite3_column_count(statement.get());
    // One buffer serves all rows, so the pointer given to the callback is good only during that
    // call.
    std::vector<SqlValue> values(static_cast<size_t>(count));
    ColumnReader reader(count);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = reader.read(statement.get(), i);
        onRow(values.data(), count);
    }
    // An error can come after some rows were already delivered; callers must then discard what
    // they gathered.
    if (code != SQLITE_DONE)
        fail(code, sql);
}

void SqlConnection::forEachRowBatch(const QString &sql, const QList<SqlValue> &arguments,
    qsizetype rowsPerBatch, const std::function<void(RowBatch &batch, bool last)> &onBatch)
{
    Statement statement(*this, sql);
    bindAll(statement.get(), arguments);
    const int count = sqlite3_column_count(statement.get());
    RowBatch batch(count);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        batch.append(statement.get());
        // With 2 rows per batch, 5 rows give batches of 2, 2 and a last one of 1; 4 rows give 2, 2
        // and an empty last one.
        if (batch.rowCount() >= rowsPerBatch) {
            onBatch(batch, false);
            // Passing the column count again makes the batch usable whatever the callback did with
            // its contents.
            batch.clear(count);
        }
    }
    if (code != SQLITE_DONE)
        fail(code, sql);
    // Sent even for an empty result, but never after a failure, so `last` means that the result is
    // complete.
    onBatch(batch, true);
}

void RowBatch::clear(int columns)
{
    _columns = columns;
    _cells.clear();
    _bytes.clear();
}

// Copies the current row without building any QString; decoding waits until forEachRow(). Texts
// share one byte buffer: "ab" then "cde" are stored as offsets 0 and 2 with sizes 2 and 3.
void RowBatch::append(sqlite3_stmt *statement)
{
    for (int i = 0; i < _columns; ++i) {
        Cell cell;
        cell.type = sqlite3_column_type(statement, i);
        switch (cell.type) {
        case SQLITE_INTEGER:
            cell.number = sqlite3_column_int64(statement, i);
            break;
        case SQLITE_FLOAT:
            // The double's bits travel unchanged in the integer field, and forEachRow() casts them
            // back by the cell's type.
            cell.number = std::bit_cast<qint64>(sqlite3_column_double(statement, i));
            break;
        case SQLITE_NULL:
            break;
        default: {
            // No text at all (an empty blob) stays apart from an empty one, as a direct read has it.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            cell.size = text ? sqlite3_column_bytes(statement, i) : -1;
            cell.number = qint64(_bytes.size());
            if (text)
                _bytes.append(text, size_t(cell.size));
        }
        }
        _cells.push_back(cell);
    }
}

void RowBatch::forEachRow(const std::function<void(const SqlValue *values, int count)> &onRow) const
{
    std::vector<SqlValue> values(static_cast<size_t>(_columns));
    ColumnReader reader(_columns);
    // Cells lie row after row: with 3 columns, row 2 (counted from 0) starts at cell 6.
    for (size_t at = 0; at < _cells.size(); at += size_t(_columns)) {
        for (int i = 0; i < _columns; ++i) {
            const Cell &cell = _cells[at + size_t(i)];
            switch (cell.type) {
            case SQLITE_INTEGER:
                values[size_t(i)] = reader.other(i, cell.number);
                break;
            case SQLITE_FLOAT:
                values[size_t(i)] = reader.other(i, std::bit_cast<double>(cell.number));
                break;
            case SQLITE_NULL:
                values[size_t(i)] = reader.other(i, std::monostate {});
                break;
            default:
                values[size_t(i)] = cell.size < 0
                    ? reader.text(i, nullptr, 0)
                    : reader.text(i, _bytes.data() + cell.number, size_t(cell.size));
            }
        }
        onRow(values.data(), _columns);
    }
}

std::vector<SqlRow> SqlConnection::select(const QString &sql, const QList<SqlValue> &arguments)
{
    Statement statement(*this, sql);
    bindAll(statement.get(), arguments);
    // All rows of the result share this one description of the columns.
    auto columns = std::make_shared<SqlResultColumns>();
    const int count = sqlite3_column_count(statement.get());
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement.get(), i));
        columns->names.append(name);
        columns->indexByName.insert(name, i);
    }
    std::vector<SqlRow> rows;
    ColumnReader reader(count);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // A fresh vector for each row, since the row takes it over.
        std::vector<SqlValue> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = reader.read(statement.get(), i);
        rows.emplace_back(columns, std::move(values));
    }
    if (code != SQLITE_DONE)
        fail(code, sql);
    return rows;
}

qint64 SqlConnection::lastInsertRowId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(_handle);
}

void SqlConnection::beginTransaction()
{
    // Depth 0 issues BEGIN, depth 1 SAVEPOINT "s1", depth 2 "s2". The depth grows only once the
    // statement has succeeded.
    execute(_depth == 0 ? u"BEGIN;"_s : u"SAVEPOINT \"s%1\";"_s.arg(_depth));
    ++_depth;
}

void SqlConnection::commitTransaction()
{
    if (_depth == 0)
        throw SqlError(u"No transaction is running."_s);
    // At depth 3 this releases "s2", the savepoint opened at depth 2. A release makes nothing
    // permanent until the outer COMMIT. If the statement throws, the depth is unchanged and the
    // caller can still roll back.
    execute(_depth == 1 ? u"COMMIT;"_s : u"RELEASE \"s%1\";"_s.arg(_depth - 1));
    --_depth;
}

// Meant for catch blocks: an engine failure is logged instead of thrown, so the original exception
// survives, and without a transaction it does nothing.
void SqlConnection::rollbackTransaction()
{
    if (_depth == 0)
        return;
    --_depth;
    if (!_handle)
        return;
    // A failed statement may already have ended the transaction inside the engine.
    if (_depth == 0 && sqlite3_get_autocommit(_handle))
        return;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE is needed to
    // remove it.
    const QString sql = _depth == 0 ? u"ROLLBACK;"_s : u"ROLLBACK TO \"s%1\"; RELEASE \"s%1\";"_s.arg(_depth);
    char *message = nullptr;
    if (sqlite3_exec(_handle, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
        qCWarning(lcLocalDbSql) << "rollback failed:" << message;
    sqlite3_free(message);
}

} // namespace tovira
