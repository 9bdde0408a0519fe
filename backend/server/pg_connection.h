#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

struct pg_conn;
struct pg_result;

namespace tovira::standin {

/// A failure reported by PostgreSQL, with its SQLSTATE and texts.
struct PgError : std::exception
{
    QString sqlState;
    QString message;
    QString detail;
    QString hint;
    const char *what() const noexcept override { return "PostgreSQL error"; }
};

/// One result set: rows of optional texts.
class PgResult
{
public:
    [[nodiscard]] int rows() const { return static_cast<int>(_cells.size()); }
    [[nodiscard]] std::optional<QByteArray> value(int row, int column) const;
    [[nodiscard]] QString text(int row, int column) const;
    [[nodiscard]] bool isNull(int row, int column) const;

private:
    friend class PgConnection;
    QList<QList<std::optional<QByteArray>>> _cells;
};

/// One blocking libpq connection, used by one thread at a time; every statement binds its
/// values as parameters.
class PgConnection
{
public:
    explicit PgConnection(QByteArray conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    /// Connects, or reconnects after a lost connection; throws PgError.
    void ensureOpen();
    /// Runs one statement with text parameters (std::nullopt binds NULL); throws PgError.
    PgResult exec(const QByteArray &sql, const QList<std::optional<QByteArray>> &params = {});
    /// Runs one statement with binary-safe parameters: `binary` marks which are bytea.
    PgResult execBinary(
        const QByteArray &sql, const QList<QByteArray> &params, const QList<bool> &binary, bool binaryResult);
    /// Ends a transaction left open by a failure; never throws.
    void rollbackQuietly();

private:
    PgResult collect(pg_result *result);

    QByteArray _conninfo;
    pg_conn *_conn = nullptr;
};

} // namespace tovira::standin
