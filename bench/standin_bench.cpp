// Backend stand-in under load: requests per second with 50 concurrent clients (reads and
// inserts, every acknowledged insert checked afterwards), and the latency of small reads
// while large uploads run.
//
//   scripts/backend --background --dir D
//   standin_bench --standin-dir D [--clients 50] [--seconds 20]

#include "standin_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ends the whole program with status 1 from whichever thread calls it, the uploader's included.
// Because it never returns, readTarget can dereference its optional right after the check.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "standin_bench: %s\n", qPrintable(message));
    std::exit(1);
}

struct Target
{
    quint16 port = 0;
    QByteArray anonKey;
};

Target readTarget(const QString &dir)
{
    const std::optional<StandinEnv> env = readStandinEnv(dir);
    if (!env)
        fail(noStandinEnvMessage(dir));
    return { static_cast<quint16>(QUrl(env->url).port()), env->anonKey };
}

// The default status 0 means that no complete answer came: the connection failed or a wait ran
// out. Callers compare with the status they expect, so 0 counts as a failure without a separate
// error path.
struct Answer
{
    int status = 0;
    QByteArray body;
};

/// One keep-alive HTTP/1.1 connection used from one thread, with blocking calls.
class Client
{
public:
    explicit Client(const Target &target)
        : _target(target)
    {
    }

    // Sends one request and blocks until its whole answer is read. No event loop runs in this
    // program, so the waitFor calls are what move the bytes. Each line of `extraHeaders` must end
    // with CRLF, because the blank line closing the head is appended straight after it.
    Answer send(const QByteArray &method, const QByteArray &target, const QByteArray &body = {},
        const QByteArray &extraHeaders = {})
    {
        if (_socket.state() != QAbstractSocket::ConnectedState) {
            _socket.connectToHost(QHostAddress::LocalHost, _target.port);
            if (!_socket.waitForConnected(5000))
                return {};
        }
        QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: supabase.localhost\r\napikey: "
            + _target.anonKey + "\r\nAuthorization: Bearer " + (token.isEmpty() ? _target.anonKey : token)
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n";
        _socket.write(request);
        qint64 offset = 0;
        // Hands the body over in pieces of 1 MiB and pauses while more than 4 MiB are queued, so a
        // 20 MiB upload is not copied whole into the socket's buffer.
        while (offset < body.size()) {
            offset
                += _socket.write(body.constData() + offset, std::min<qint64>(body.size() - offset, 1 << 20));
            while (_socket.bytesToWrite() > (4 << 20))
                _socket.waitForBytesWritten(30000);
        }
        while (_socket.bytesToWrite() > 0)
            if (!_socket.waitForBytesWritten(30000))
                return {};
        while (!_buffer.contains("\r\n\r\n")) {
            if (!_socket.waitForReadyRead(30000))
                return {};
            _buffer += _socket.readAll();
        }
        const qsizetype end = _buffer.indexOf("\r\n\r\n");
        // Header names may come in any case, so the head is lowered before the search; the body is
        // cut from the untouched buffer.
        const QByteArray head = _buffer.left(end).toLower();
        qint64 length = 0;
        const qsizetype at = head.indexOf("content-length:");
        // 15 is the length of "content-length:", and the value runs to the next carriage return.
        // Without the header the length stays 0 and the body is taken as empty.
        if (at >= 0)
            length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        while (_buffer.size() < end + 4 + length) {
            if (!_socket.waitForReadyRead(30000))
                return {};
            _buffer += _socket.readAll();
        }
        // In "http/1.1 200 ok" the status code starts at index 9. The body starts 4 bytes after
        // `end`, past the blank line.
        Answer answer { head.mid(9, 3).toInt(), _buffer.mid(end + 4, length) };
        // Drops exactly this answer, so that the next one on the same connection starts at the
        // front of the buffer.
        _buffer.remove(0, end + 4 + length);
        return answer;
    }

    // The bearer token of the signed-in user. While it is empty, as during sign-up, the anonymous
    // key is sent in its place.
    QByteArray token;

private:
    Target _target;
    // A socket has to be used in the thread that created it, which is why the worker lambdas
    // construct their own Client.
    QTcpSocket _socket;
    QByteArray _buffer;
};

QByteArray signUpClinic(const Target &target)
{
    Client client(target);
    const QByteArray body = QJsonDocument(
        QJsonObject {
            { u"email"_s,
                QString(u"bench-"_s + QUuid::createUuid().toString(QUuid::Id128) + u"@example.test"_s) },
            { u"password"_s, u"bench-pass"_s },
            { u"data"_s,
                QJsonObject { { u"signup_mode"_s, u"create_clinic"_s },
                    { u"clinic_name"_s, u"Bench Clinic"_s }, { u"full_name"_s, u"Bench Admin"_s } } } })
                                .toJson(QJsonDocument::Compact);
    const Answer answer = client.send("POST", "/auth/v1/signup", body, "Content-Type: application/json\r\n");
    if (answer.status != 200)
        fail(u"sign-up failed: %1 %2"_s.arg(answer.status).arg(QString::fromUtf8(answer.body)));
    return QJsonDocument::fromJson(answer.body).object().value(u"access_token"_s).toString().toUtf8();
}

// Takes the first clinic the token can read; uploadRun uses its id as the leading folder of the
// upload path.
QByteArray clinicIdOf(const Target &target, const QByteArray &token)
{
    Client client(target);
    client.token = token;
    const Answer answer = client.send("GET", "/rest/v1/clinics?select=id");
    return QJsonDocument::fromJson(answer.body).array().first().toObject().value(u"id"_s).toString().toUtf8();
}

QByteArray patientBody(int n)
{
    return QJsonDocument(
        QJsonObject { { u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { u"full_name"_s, u"Bench Patient %1"_s.arg(n) }, { u"mobile"_s, u"0300%1"_s.arg(n) } })
        .toJson(QJsonDocument::Compact);
}

// Takes its own copy to sort. With 10 values, p = 0.5 picks index 5 and p = 0.95 picks index 9; p
// = 1.0 would give index 10, which the clamp turns into the last value, the maximum.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// Each client sends its next request only after the previous answer, so `clients` is also the
// limit of requests in flight. The final comparison needs a token whose clinic starts without
// patients.
void loadRun(const Target &target, const QByteArray &token, int clients, int seconds)
{
    std::atomic<qint64> reads = 0;
    std::atomic<qint64> inserts = 0;
    std::atomic<qint64> failures = 0;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // `c` is copied because the loop changes it while threads start; everything else is shared
        // by reference and outlives them thanks to the joins below.
        threads.emplace_back([&, c] {
            Client client(target);
            client.token = token;
            // The time is checked between requests, so one begun before the deadline still
            // finishes and counts. That is why `elapsed` is measured after the joins.
            for (int i = 0; clock.elapsed() < seconds * 1000LL; ++i) {
                // Four reads of a page, then one insert.
                const bool write = i % 5 == 4;
                // The numbers of different clients stay apart for up to a million rounds each:
                // client 3 in round 4 writes patient 3000004.
                const Answer answer = write
                    ? client.send("POST", "/rest/v1/patients", patientBody(c * 1000000 + i),
                        "Content-Type: application/json\r\n")
                    : client.send(
                        "GET", "/rest/v1/patients?select=id,full_name&order=created_at.desc&limit=20");
                if (answer.status == (write ? 201 : 200))
                    ++(write ? inserts : reads);
                else
                    ++failures;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;

    Client check(target);
    check.token = token;
    // Every acknowledged insert must be there: count the rows page by page.
    qint64 stored = 0;
    for (qint64 offset = 0;; offset += 1000) {
        // A fixed order by id keeps the offset pages from overlapping or skipping rows. A short
        // page ends the count: 2500 rows come as 1000, 1000 and 500.
        const Answer page = check.send(
            "GET", "/rest/v1/patients?select=id&order=id&limit=1000&offset=" + QByteArray::number(offset));
        const qsizetype n = QJsonDocument::fromJson(page.body).array().size();
        stored += n;
        if (n < 1000)
            break;
    }
    // Failed requests are left out of the rate, though the time they took remains in `elapsed`.
    std::printf("%d clients, %.1f s: %lld reads, %lld inserts, %lld failures; %.0f requests/s\n", clients,
        elapsed, static_cast<long long>(reads.load()), static_cast<long long>(inserts.load()),
        static_cast<long long>(failures.load()), static_cast<double>(reads + inserts) / elapsed);
    std::printf("acknowledged inserts %lld, rows stored %lld: %s\n", static_cast<long long>(inserts.load()),
        static_cast<long long>(stored), stored == inserts ? "none lost" : "MISMATCH");
}

// Reads one after another on the given connection and returns each latency in milliseconds. `goOn`
// is asked before each read, and a failed read ends the benchmark so that its time never enters
// the figures.
std::vector<double> smallReads(Client &client, const std::function<bool()> &goOn)
{
    std::vector<double> latencies;
    while (goOn()) {
        QElapsedTimer one;
        one.start();
        const Answer answer = client.send("GET", "/rest/v1/profiles?select=id");
        if (answer.status != 200)
            fail(u"a small read failed with %1"_s.arg(answer.status));
        latencies.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
    }
    return latencies;
}

// Times small reads for three seconds as a baseline, then again while another thread uploads. Both
// phases use the same reader connection, signed in to a different clinic than the uploader.
void uploadRun(const Target &target, const QByteArray &token, const QByteArray &otherToken)
{
    const QByteArray clinic = clinicIdOf(target, token);
    Client reader(target);
    reader.token = otherToken;
    QElapsedTimer clock;
    clock.start();
    const std::vector<double> idle = smallReads(reader, [&] { return clock.elapsed() < 3000; });

    // Set before the thread starts, so the reader's first check cannot find it false and stop at
    // once.
    std::atomic<bool> uploading = true;
    std::vector<double> uploadSeconds;
    std::thread uploader([&] {
        Client client(target);
        client.token = token;
        const QByteArray file(20 * 1024 * 1024, 'x');
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer one;
            one.start();
            const Answer answer = client.send("POST",
                "/storage/v1/object/lab-reports/" + clinic + "/bench/scan-" + QByteArray::number(i) + ".pdf",
                file, "Content-Type: application/pdf\r\nx-upsert: true\r\n");
            if (answer.status != 200)
                fail(
                    u"an upload failed with %1: %2"_s.arg(answer.status).arg(QString::fromUtf8(answer.body)));
            // Needs no lock: the main thread looks at this vector only after the join.
            uploadSeconds.push_back(static_cast<double>(one.elapsed()) / 1000.0);
        }
        uploading = false;
    });
    const std::vector<double> busy = smallReads(reader, [&] { return uploading.load(); });
    uploader.join();

    std::printf("small reads, no upload: %zu reads, median %.1f ms, p95 %.1f ms, max %.1f ms\n", idle.size(),
        percentile(idle, 0.5), percentile(idle, 0.95), percentile(idle, 1.0));
    std::printf("small reads during 5 uploads of 20 MB (%.2f s each, median): %zu reads, median %.1f ms, "
                "p95 %.1f ms, max %.1f ms\n",
        percentile(uploadSeconds, 0.5), busy.size(), percentile(busy, 0.5), percentile(busy, 0.95),
        percentile(busy, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the word after `name`, or the fallback when the option is absent or is the last word
    // with no value behind it.
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const QString dir = option(u"--standin-dir"_s, {});
    if (dir.isEmpty())
        fail(u"usage: standin_bench --standin-dir DIR [--clients N] [--seconds S]"_s);
    const Target target = readTarget(dir);
    const QByteArray token = signUpClinic(target);
    const QByteArray otherToken = signUpClinic(target);
    // Runs to its end before the uploads begin, so neither measurement loads the other.
    loadRun(target, token, option(u"--clients"_s, u"50"_s).toInt(), option(u"--seconds"_s, u"20"_s).toInt());
    uploadRun(target, token, otherToken);
    return 0;
}
