#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tovira::faults {

/// The backend tables the driver writes, with the columns it sets: what the suite checks on
/// the device and on the backend after healing.
struct CheckedTable
{
    QString name;
    QStringList columns;
};
[[nodiscard]] const QList<CheckedTable> &checkedTables();

/// The driver's record of its writes, one JSON line each, every line on disk (fsync) before
/// the next step: an intent before a repository call, an acknowledgement once it returned. A
/// line cut off by a kill is ignored when read.
class WriteLog
{
public:
    explicit WriteLog(const QString &path);
    ~WriteLog();
    WriteLog(const WriteLog &) = delete;
    WriteLog &operator=(const WriteLog &) = delete;

    /// One row's fields as the write sets them; returns the intent's number.
    qint64 intent(const QString &table, const QString &id, const QJsonObject &fields, bool creates);
    void acknowledge(qint64 number);

private:
    void append(const QJsonObject &line);

    int _fd = -1;
    qint64 _next = 0;
};

/// One write of one row, as read back from a log.
struct LoggedWrite
{
    qint64 number = 0;
    QJsonObject fields;
    bool creates = false;
    bool acknowledged = false;
};

/// Every row a log names, by table and then id, its writes in log order.
using LoggedRows = QHash<QString, QHash<QString, QList<LoggedWrite>>>;

/// Reads a log written over several starts of the driver (each start numbers on from the last).
[[nodiscard]] LoggedRows readWriteLog(const QString &path);

} // namespace tovira::faults
