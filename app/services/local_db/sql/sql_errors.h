#pragma once

#include <QString>

#include <stdexcept>

namespace tovira {

/// A failure of the local database layer; its text never carries bound values.
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString())
        , _message(message)
        , _code(code)
    {
    }
    [[nodiscard]] QString message() const { return _message; }
    /// SQLite's extended result code, 0 when the failure is the layer's own.
    [[nodiscard]] int code() const { return _code; }

private:
    QString _message;
    int _code;
};

/// What a write that found the disk full says; nothing of it was stored.
inline QString diskFullMessage()
{
    return QStringLiteral(
        "The disk is full, so nothing was saved. Free some space on this computer and try again.");
}

/// A change-set refused by the integrity check; nothing was written.
class IntegrityError : public SqlError
{
public:
    using SqlError::SqlError;
};

/// A stored value that cannot be read as its column's kind (a NULL in a NOT NULL column, ...).
class SqlReadError : public SqlError
{
public:
    using SqlError::SqlError;
};

/// A query whose result breaks an expectation, such as a single-row read finding two rows.
class SqlStateError : public SqlError
{
public:
    using SqlError::SqlError;
};

/// A read that has to write to finish (a repair of derived data) met the reading connection,
/// which refuses writes; it is run again on the writing connection.
class WritingConnectionNeeded : public SqlError
{
public:
    using SqlError::SqlError;
};

} // namespace tovira
