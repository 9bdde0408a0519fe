#pragma once

#include <QString>

namespace tovira {

/// One item that failed in the last synchronisation run: the backend table of the row (or
/// "lab_report_files" for a file upload) and the user-facing message.
class SyncError
{
public:
    SyncError() = default;
    SyncError(QString table, QString message)
        : _table(std::move(table))
        , _message(std::move(message))
    {
    }

    [[nodiscard]] const QString &table() const { return _table; }
    [[nodiscard]] const QString &message() const { return _message; }
    /// "• table: message", as the sync indicator lists it.
    [[nodiscard]] QString bulletLine() const;

private:
    QString _table;
    QString _message;
};

} // namespace tovira
