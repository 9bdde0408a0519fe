/*
 * Runs SQL through libpq and turns its C results into Qt values and its failures into PgError
 * exceptions. Both exec functions first make sure the connection is open, bind their parameters,
 * and hand the raw result to collect, which copies the cells out and frees it. A connection found
 * broken is replaced at the next statement, and the session settings are applied again then.
 */
#include "pg_connection.h"

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

std::optional<QByteArray> PgResult::value(int row, int column) const
{
    // A position outside the result reads the same as an SQL NULL, so callers may ask for cell 0,0
    // of an empty result.
    if (row < 0 || row >= _cells.size() || column < 0 || column >= _cells[row].size())
        return std::nullopt;
    return _cells[row][column];
}

// NULL and an empty text both come back as an empty string here; use value or isNull to tell them
// apart.
QString PgResult::text(int row, int column) const
{
    const auto cell = value(row, column);
    return cell ? QString::fromUtf8(*cell) : QString();
}

bool PgResult::isNull(int row, int column) const
{
    return !value(row, column).has_value();
}

PgConnection::PgConnection(QByteArray conninfo)
    : _conninfo(std::move(conninfo))
{
}

PgConnection::~PgConnection()
{
    if (_conn)
        PQfinish(_conn);
}

// PQstatus gives the last state libpq noticed and does not ask the server. A connection dropped
// while idle therefore fails one statement first, and the call after that reconnects.
void PgConnection::ensureOpen()
{
    if (_conn && PQstatus(_conn) == CONNECTION_OK)
        return;
    if (_conn)
        PQfinish(_conn);
    _conn = PQconnectdb(_conninfo.constData());
    if (PQstatus(_conn) != CONNECTION_OK) {
        PgError error;
        error.sqlState = u"08006"_s;
        // The message belongs to the connection object, so it is copied before PQfinish frees it.
        // libpq hands back an object even for a failed connection, and that must be finished too.
        error.message = QString::fromUtf8(PQerrorMessage(_conn)).trimmed();
        PQfinish(_conn);
        _conn = nullptr;
        throw error;
    }
    // A statement holds one of a few connections: none may hold it for long.
    PQclear(PQexec(_conn, "set time zone 'UTC'; set statement_timeout = '15s'"));
}

// The pointers refer into params, which outlives the call. Without lengths and formats, libpq
// takes each value as text ending at its first zero byte.
PgResult PgConnection::exec(const QByteArray &sql, const QList<std::optional<QByteArray>> &params)
{
    ensureOpen();
    QList<const char *> values;
    values.reserve(params.size());
    for (const auto &param : params)
        values.append(param ? param->constData() : nullptr);
    return collect(PQexecParams(_conn, sql.constData(), static_cast<int>(params.size()), nullptr,
        values.constData(), nullptr, nullptr, 0));
}

PgResult PgConnection::execBinary(
    const QByteArray &sql, const QList<QByteArray> &params, const QList<bool> &binary, bool binaryResult)
{
    ensureOpen();
    QList<const char *> values;
    QList<int> lengths;
    QList<int> formats;
    for (qsizetype i = 0; i < params.size(); ++i) {
        values.append(params[i].constData());
        lengths.append(static_cast<int>(params[i].size()));
        // Parameters beyond the end of the binary list count as text. The lengths matter for the
        // binary ones, which may hold zero bytes.
        formats.append(i < binary.size() && binary[i] ? 1 : 0);
    }
    return collect(PQexecParams(_conn, sql.constData(), static_cast<int>(params.size()), nullptr,
        values.constData(), lengths.constData(), formats.constData(), binaryResult ? 1 : 0));
}

// Any state but idle is rolled back, including a transaction that an error has already aborted,
// which would otherwise refuse further statements.
void PgConnection::rollbackQuietly()
{
    if (_conn && PQstatus(_conn) == CONNECTION_OK && PQtransactionStatus(_conn) != PQTRANS_IDLE)
        PQclear(PQexec(_conn, "rollback"));
}

// Takes ownership of the result: it is cleared both when an error is thrown and when the rows have
// been copied.
PgResult PgConnection::collect(pg_result *result)
{
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PgError error;
        if (result) {
            const auto field
                = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
            error.sqlState = field(PG_DIAG_SQLSTATE);
            error.message = field(PG_DIAG_MESSAGE_PRIMARY);
            error.detail = field(PG_DIAG_MESSAGE_DETAIL);
            error.hint = field(PG_DIAG_MESSAGE_HINT);
            PQclear(result);
        }
        // Without an SQLSTATE the failure arose in the client, as with a lost connection, or there
        // was no result at all. It is then filed under 08006, the same state a failed connect
        // reports.
        if (error.sqlState.isEmpty()) {
            error.sqlState = u"08006"_s;
            error.message = QString::fromUtf8(PQerrorMessage(_conn)).trimmed();
        }
        throw error;
    }
    PgResult out;
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    out._cells.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QList<std::optional<QByteArray>> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // libpq returns an empty string for NULL as well, so only this test keeps the two
            // apart. The explicit length below preserves zero bytes in binary cells.
            if (PQgetisnull(result, r, c))
                row.append(std::nullopt);
            else
                row.append(QByteArray(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        }
        out._cells.append(std::move(row));
    }
    PQclear(result);
    return out;
}

} // namespace tovira::standin
