/*
 * Keeps an append-only journal of row writes and reads it back grouped by table and row. A caller
 * logs an intent before it changes a row and acknowledges it afterwards with the number intent()
 * returned; readWriteLog() joins the two, so an unacknowledged write is one whose outcome the log
 * doesn't know. The constructor reads the same file first to continue its numbering, and both
 * kinds of entry go through append(), which returns only after the sync.
 */
#include "write_log.h"

#include <QFile>
#include <QJsonDocument>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira::faults {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<CheckedTable> &checkedTables()
{
    static const QList<CheckedTable> tables {
        { u"patients"_s, { u"full_name"_s, u"mobile"_s, u"address"_s } },
        { u"visits"_s, { u"patient_id"_s, u"diagnosis"_s } },
        { u"medicines"_s, { u"medicine_name"_s, u"is_active"_s, u"stock_quantity"_s } },
        { u"medicine_dispenses"_s, { u"medicine_id"_s, u"quantity_dispensed"_s } },
        { u"appointments"_s, { u"patient_id"_s, u"status"_s, u"reason"_s } },
        { u"invoices"_s, { u"patient_id"_s, u"status"_s, u"total_amount"_s } },
        { u"invoice_items"_s, { u"invoice_id"_s, u"item_name"_s, u"quantity"_s, u"unit_price"_s } },
        { u"expenses"_s, { u"category"_s, u"amount"_s, u"description"_s } },
    };
    return tables;
}

WriteLog::WriteLog(const QString &path)
{
    // Numbers go on from the last start's, so an acknowledgement names one intent only.
    const LoggedRows earlier = readWriteLog(path);
    // Takes the highest number logged plus one: after 0 to 7 the next intent is 8. A missing or
    // empty log leaves the start at 0.
    for (const auto &rows : earlier)
        for (const auto &writes : rows)
            for (const LoggedWrite &write : writes)
                _next = std::max(_next, write.number + 1);
    // O_APPEND keeps the earlier starts' lines and puts each write at the file's end.
    _fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (_fd < 0)
        throw std::runtime_error("cannot open the write log");
    // A line cut off by the last kill must not run into this start's first line.
    if (::write(_fd, "\n", 1) != 1)
        throw std::runtime_error("cannot write the write log");
}

WriteLog::~WriteLog()
{
    if (_fd >= 0)
        ::close(_fd);
}

qint64 WriteLog::intent(const QString &table, const QString &id, const QJsonObject &fields, bool creates)
{
    const qint64 number = _next++;
    append({ { u"k"_s, u"intent"_s }, { u"n"_s, number }, { u"t"_s, table }, { u"id"_s, id },
        { u"f"_s, fields }, { u"new"_s, creates } });
    return number;
}

void WriteLog::acknowledge(qint64 number)
{
    append({ { u"k"_s, u"ack"_s }, { u"n"_s, number } });
}

void WriteLog::append(const QJsonObject &line)
{
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    qsizetype written = 0;
    // write() may take fewer bytes than it was given, so the loop goes on from the first byte not
    // yet written.
    while (written < bytes.size()) {
        const ssize_t n = ::write(_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            throw std::runtime_error("cannot write the write log");
        written += n;
    }
    if (::fsync(_fd) != 0)
        throw std::runtime_error("cannot sync the write log");
}

LoggedRows readWriteLog(const QString &path)
{
    LoggedRows rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QHash<qint64, LoggedWrite *> byNumber;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Pointers into the lists stay valid only while nothing is appended, so acknowledgements
    // are applied in a second pass.
    QList<qint64> acknowledged;
    for (const QByteArray &line : lines) {
        // A blank or cut-off line doesn't parse and gives an empty object, which is skipped.
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.isEmpty())
            continue;
        const qint64 number = entry.value(u"n"_s).toInteger(-1);
        if (entry.value(u"k"_s) == u"ack"_s) {
            acknowledged.append(number);
            continue;
        }
        rows[entry.value(u"t"_s).toString()][entry.value(u"id"_s).toString()].append(
            LoggedWrite { number, entry.value(u"f"_s).toObject(), entry.value(u"new"_s).toBool(), false });
    }
    for (auto &table : rows)
        for (auto &writes : table)
            for (LoggedWrite &write : writes)
                byNumber.insert(write.number, &write);
    // An acknowledgement whose intent isn't in the log finds a null pointer and is passed over.
    for (const qint64 number : std::as_const(acknowledged))
        if (LoggedWrite *write = byNumber.value(number))
            write->acknowledged = true;
    return rows;
}

} // namespace tovira::faults
