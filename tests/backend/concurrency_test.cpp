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

/// Raised once, by one thread; another waits for it.
struct Flag
{
    void raise()
    {
        raised = true;
        raised.notify_all();
    }
    void wait() const { raised.wait(false); }
    std::atomic<bool> raised = false;
};

// Sends a 20 MB object in 1 MiB pieces: the first, then the rest once `readsDone` is raised, so
// that the upload is under way, unfinished, for as long as the reads take. Raises `started`
// (also when the upload could not begin); answers the upload's status.
int heldUpload(quint16 port, const QByteArray &head, Flag &started, const Flag &readsDone,
    std::atomic<qint64> &finishedAt, const QElapsedTimer &clock)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        started.raise();
        return 0;
    }
    socket.write(head);
    const QByteArray piece(1024 * 1024, 'x');
    for (int i = 0; i < 20; ++i) {
        socket.write(piece);
        while (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(1000);
        if (i == 0) {
            started.raise();
            readsDone.wait();
        }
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
    Flag started;
    Flag readsDone;
    std::atomic<qint64> uploadFinishedAt = 0;
    int uploadStatus = 0;
    std::thread upload([&] {
        uploadStatus = heldUpload(client->port(), head, started, readsDone, uploadFinishedAt, clock);
    });
    started.wait();

    for (int i = 0; i < 20; ++i) {
        const Reply reply = client->rest("GET", u"/rest/v1/profiles?select=id"_s, {}, &other);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.array().size(), 1);
    }
    const qint64 readsFinishedAt = clock.elapsed();
    readsDone.raise();
    upload.join();

    // The upload stayed unfinished until the reads were answered: none of them waited for it.
    EXPECT_EQ(uploadStatus, 200);
    EXPECT_LT(readsFinishedAt, uploadFinishedAt.load()) << "the reads ran while the upload did";
}

} // namespace
