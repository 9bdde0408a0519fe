#pragma once

#include "services/local_db/sql/sql_errors.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

struct sqlite3;

namespace tovira {

/// A plain engine connection for the file-level work beside the query layer: open,
/// execute a statement, query with positional parameters (rows by column name), close.
/// An owned connection closes itself on every path; a borrowed one is never closed here.
class RawSqliteConnection
{
public:
    /// Opens the file for reading and writing, creating it when missing.
    [[nodiscard]] static RawSqliteConnection open(const QString &path);
    [[nodiscard]] static RawSqliteConnection borrow(sqlite3 *handle);

    RawSqliteConnection(RawSqliteConnection &&other) noexcept;
    RawSqliteConnection &operator=(RawSqliteConnection &&other) noexcept;
    RawSqliteConnection(const RawSqliteConnection &) = delete;
    RawSqliteConnection &operator=(const RawSqliteConnection &) = delete;
    ~RawSqliteConnection();

    void execute(const QString &sql);
    [[nodiscard]] QList<QVariantMap> query(const QString &sql, const QVariantList &parameters = {});
    void close();
    /// Gives the handle up without closing it; the connection is empty afterwards.
    [[nodiscard]] sqlite3 *release();

    [[nodiscard]] sqlite3 *handle() const { return _handle; }

private:
    RawSqliteConnection(sqlite3 *handle, bool owned);
    [[noreturn]] void fail(int code) const;

    sqlite3 *_handle = nullptr;
    bool _owned = false;
};

} // namespace tovira
