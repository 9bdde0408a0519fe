#pragma once

#include "services/local_db/sql/sql_row.h"
#include "services/local_db/sql/sql_value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tovira {

/// Rows of a result as their stored bytes, read on one thread and made into values on another:
/// a long result's strings and records are made in pieces while the statement steps on.
class RowBatch
{
public:
    explicit RowBatch(int columns = 0)
        : _columns(columns)
    {
    }

    [[nodiscard]] int columnCount() const { return _columns; }
    [[nodiscard]] qsizetype rowCount() const { return _columns ? qsizetype(_cells.size()) / _columns : 0; }
    /// `onRow` gets each row's values in order, as SqlConnection::forEachRow gives them.
    void forEachRow(const std::function<void(const SqlValue *values, int count)> &onRow) const;
    /// Empties the batch for rows of `columns` columns, keeping its memory for them.
    void clear(int columns);

private:
    friend class SqlConnection;
    void append(sqlite3_stmt *statement);

    struct Cell
    {
        qint64 number = 0; // the integer, the real's bits, or the text's offset
        int size = 0;
        int type = 0;
    };
    int _columns;
    std::vector<Cell> _cells;
    std::string _bytes;
};

/// An open SQLite connection: prepared statements kept by their text, positional binding,
/// results read as raw values, and the BEGIN/SAVEPOINT nesting of transactions.
/// Takes ownership of a handle the caller opened and unlocked; closes it on close() or at its end.
class SqlConnection
{
public:
    explicit SqlConnection(sqlite3 *handle);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    [[nodiscard]] sqlite3 *handle() const { return _handle; }
    [[nodiscard]] bool isOpen() const { return _handle != nullptr; }
    void close();

    /// Runs one or more statements without parameters (schema statements, pragmas).
    void execute(const QString &sql);
    /// Runs one statement with bound values and gives the number of rows it changed.
    qint64 run(const QString &sql, const QList<SqlValue> &arguments = {});
    /// Runs a query; `onRow` gets each row's values in result order (valid during the call).
    void forEachRow(const QString &sql, const QList<SqlValue> &arguments,
        const std::function<void(const SqlValue *values, int count)> &onRow);
    /// Runs a query and hands its rows over in batches of `rowsPerBatch` rows as stored bytes,
    /// then the rest (perhaps none) with `last` set. What `onBatch` leaves in the batch's place
    /// (the batch itself, or a spare one taking it over) is emptied and filled next.
    void forEachRowBatch(const QString &sql, const QList<SqlValue> &arguments, qsizetype rowsPerBatch,
        const std::function<void(RowBatch &batch, bool last)> &onBatch);
    /// Runs a query and keeps its rows with their result column names.
    [[nodiscard]] std::vector<SqlRow> select(const QString &sql, const QList<SqlValue> &arguments = {});

    [[nodiscard]] qint64 lastInsertRowId() const;

    /// Opens a transaction, or a savepoint inside the running one.
    void beginTransaction();
    /// Commits the innermost level (releases its savepoint when nested).
    void commitTransaction();
    /// Rolls the innermost level back (to its savepoint when nested).
    void rollbackTransaction();
    [[nodiscard]] int transactionDepth() const { return _depth; }

private:
    class Statement;
    sqlite3_stmt *prepare(const QString &sql);
    void bindAll(sqlite3_stmt *statement, const QList<SqlValue> &arguments);
    [[noreturn]] void fail(int code, const QString &context) const;
    void requireOpen() const;

    sqlite3 *_handle;
    QHash<QString, sqlite3_stmt *> _statements;
    int _depth = 0;
};

} // namespace tovira
