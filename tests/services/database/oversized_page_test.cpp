// A server that answers a page of the pull with far more rows than were asked for: the answer is
// cut off as it arrives, so the pull fails with a bounded part of it read, whatever its size.

#include "core/errors/app_exception.h"
#include "models/patient.h"
#include "platform/supabase/await_task.h"
#include "platform/supabase/loopback_server.h"
#include "services/database/remote_table.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// The peak resident memory of this process so far, in bytes.
qint64 peakResidentBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

/// Answers one request with a list of `rows` copies of one row, written as the socket drains so
/// that the server itself holds little of it; counts the bytes it got out.
class EndlessPageServer
{
public:
    EndlessPageServer(QByteArray row, qint64 rows)
        : _row(std::move(row))
        , _rows(rows)
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = _server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                _request += socket->readAll();
                if (_answering || !_request.contains("\r\n\r\n"))
                    return;
                _answering = true;
                const qint64 length = 2 + _rows * _row.size() + (_rows - 1);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(length) + "\r\n\r\n[");
                writeSome(socket);
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket](qint64 written) {
                sent += written;
                writeSome(socket);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                closed = true;
                socket->deleteLater();
            });
        });
    }
    [[nodiscard]] QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_server.serverPort())); }
    [[nodiscard]] qint64 bodyBytes() const { return 2 + _rows * _row.size() + (_rows - 1); }

    qint64 sent = 0;
    bool closed = false;

private:
    // Some 256 KB at a time, the next once most of it has left.
    void writeSome(QTcpSocket *socket)
    {
        if (socket->bytesToWrite() > 64 * 1024 || _written >= _rows)
            return;
        QByteArray chunk;
        while (chunk.size() < 256 * 1024 && _written < _rows) {
            chunk += _row;
            chunk += ++_written < _rows ? "," : "]";
        }
        socket->write(chunk);
    }

    QTcpServer _server;
    QByteArray _row;
    qint64 _rows;
    qint64 _written = 0;
    QByteArray _request;
    bool _answering = false;
};

TEST(OversizedPage, PageOfAMillionRowsIsCutOffAsItArrives)
{
    const QByteArray row = R"({"id":"6f1c2a9e-0b7d-4c55-9a11-3e2f4d5c6b7a","clinic_id":"0c9d8e7f-6a5b-4c3d-)"
                           R"(2e1f-0a9b8c7d6e5f","patient_number":"P-000001","full_name":"Seeded patient",)"
                           R"("mobile":"03001234567","notes":"Allergic to penicillin, asthma since childhood",)"
                           R"("created_at":"2026-12-01T10:00:00.000Z","updated_at":"2026-12-01T10:00:00.000Z"})";
    EndlessPageServer server(row, 1'000'000);
    SupabaseClient client(test::LoopbackServer::optionsFor(server.url()));
    const qint64 peakBefore = peakResidentBytes();

    QString failure;
    qsizetype handed = 0;
    try {
        test::await(RemoteTable(client, u"patients"_s)
                        .pullSince<Patient>(u"updated_at"_s, DateTime::fromSecondsSinceEpoch(0),
                            &Patient::fromJson, [&](QList<Patient> page, bool) -> QCoro::Task<void> {
                                handed += page.size();
                                co_return;
                            }));
    } catch (const AppException &error) {
        failure = error.message();
    }
    ASSERT_TRUE(test::waitUntil([&] { return server.closed; }));
    const qint64 peakGrowth = peakResidentBytes() - peakBefore;
    std::printf("figures: a page of 1,000,000 rows (%lld bytes): %lld bytes sent before the cut, peak memory "
                "grew by %lld bytes\n",
        static_cast<long long>(server.bodyBytes()), static_cast<long long>(server.sent),
        static_cast<long long>(peakGrowth));

    EXPECT_EQ(failure, u"The server sent more than 500 patients rows where at most 500 were asked for."_s);
    EXPECT_EQ(handed, 0);
    // 500 rows are some 180 KB; what was in flight in the sockets' buffers comes on top.
    EXPECT_LT(server.sent, 16 * 1024 * 1024);
    EXPECT_LT(peakGrowth, 64 * 1024 * 1024);
}

} // namespace
} // namespace tovira
