#include "standin_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

using StandinConcurrency = StandinClinicTest;

// Sends a 20 MB object in 1 MiB pieces with pauses, so that the upload is under way for
// seconds; answers the upload's status.
int slowUpload(quint16 port, const QByteArray &head, std::atomic<bool> &started,
    std::atomic<qint64> &finishedAt, const QElapsedTimer &clock)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return 0;
    socket.write(head);
    const QByteArray piece(1024 * 1024, 'x');
    for (int i = 0; i < 20; ++i) {
        socket.write(piece);
        while (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(1000);
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(30000))
        answer += socket.readAll();
    finishedAt = clock.elapsed();
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

TEST_F(StandinConcurrency, SmallReadsGoOnWhileALargeUploadRuns)
{
    const Account other = client->createClinic(u"Other Clinic"_s);
    const QByteArray path = "/storage/v1/object/lab-reports/" + admin.clinicId.toUtf8() + "/big/scan.pdf";
    const QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: supabase.localhost\r\nAuthorization: Bearer "
        + admin.accessToken.toUtf8() + "\r\nContent-Type: application/pdf\r\nContent-Length: "
        + QByteArray::number(20 * 1024 * 1024) + "\r\n\r\n";

    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> started = false;
    std::atomic<qint64> uploadFinishedAt = 0;
    int uploadStatus = 0;
    std::thread upload(
        [&] { uploadStatus = slowUpload(client->port(), head, started, uploadFinishedAt, clock); });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    qint64 slowest = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer one;
        one.start();
        const Reply reply = client->rest("GET", u"/rest/v1/profiles?select=id"_s, {}, &other);
        slowest = std::max(slowest, one.elapsed());
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.array().size(), 1);
    }
    const qint64 readsFinishedAt = clock.elapsed();
    upload.join();

    EXPECT_EQ(uploadStatus, 200);
    EXPECT_LT(slowest, 1000) << "no small read waited for the upload";
    EXPECT_LT(readsFinishedAt, uploadFinishedAt.load()) << "the reads ran while the upload did";
}

} // namespace
