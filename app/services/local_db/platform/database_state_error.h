#pragma once

#include <QString>

#include <stdexcept>

namespace tovira {

/// The local database is in a state that forbids the operation (a conversion needing
/// attention, a library without encryption, a closed database object).
class DatabaseStateError : public std::runtime_error
{
public:
    explicit DatabaseStateError(const QString &message)
        : std::runtime_error(message.toStdString())
        , _message(message)
    {
    }
    [[nodiscard]] QString message() const { return _message; }

private:
    QString _message;
};

} // namespace tovira
