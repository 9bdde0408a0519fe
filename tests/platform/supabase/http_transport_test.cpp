/*
 * Runs a SupabaseClient against small TCP servers on the loopback address to check which kind of
 * failure a broken exchange becomes. One server accepts and stays silent, so that the client's
 * deadlines decide; the other plays back fixed bytes, so that a test controls exactly where an
 * answer ends. Apart from the refused connection, a test starts a server, points a client at its
 * url() and inspects the BackendFailure or value that comes out. The server is declared before the
 * client so that it outlives the client's requests.
 */
#include "core/errors/app_exception.h"
#include "platform/supabase/await_task.h"
#include "platform/supabase/supabase_client.h"

#include <QElapsedTimer>

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tovira {
namespace {

// Accepts every connection, reads what comes and never answers.
class SilentServer
{
public:
    SilentServer()
    {
        // No port is named, so the system picks a free one and url() reads it back.
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket *socket = _server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        });
    }
    [[nodiscard]] QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_server.serverPort())); }

private:
    QTcpServer _server;
};

// Answers each request with the given bytes as they are, then closes the connection.
class ScriptedServer
{
public:
    explicit ScriptedServer(QByteArray answer)
        : _answer(std::move(answer))
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    _received += socket->readAll();
                    // A request may arrive in pieces: nothing is sent until the blank line that
                    // ends its head has come.
                    if (!_received.contains("\r\n\r\n"))
                        return;
                    socket->write(_answer);
                    socket->flush();
                    // Closes once the written bytes have gone out. For an answer without a
                    // Content-Length this close is what marks the end of the body.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_server.serverPort())); }

private:
    QTcpServer _server;
    QByteArray _answer;
    QByteArray _received;
};

SupabaseClientOptions optionsFor(const QUrl &url, std::chrono::milliseconds requestTimeout)
{
    SupabaseClientOptions options;
    options.url = url;
    options.anonKey = u"key"_s;
    options.requestTimeout = requestTimeout;
    return options;
}

BackendFailure failureOf(QCoro::Task<QCborValue> task)
{
    return test::failureOf(std::move(task), BackendFailure::rest(u"none"_s));
}

TEST(HttpTransport, SilentServerFailsAtTheDeadlineAsANetworkFailure)
{
    SilentServer server;
    // Each kind of request has its own deadline; the others stay long so that the right one shows.
    struct Case
    {
        const char *name;
        std::function<void(SupabaseClientOptions &)> shortDeadline;
        std::function<BackendFailure(SupabaseClient &)> call;
    };
    const std::vector<Case> cases {
        { "table read", [](SupabaseClientOptions &o) { o.requestTimeout = 400ms; },
            [](SupabaseClient &c) { return failureOf(c.from(u"patients"_s).select().get()); } },
        { "sign-in", [](SupabaseClientOptions &o) { o.authTimeout = 400ms; },
            [](SupabaseClient &c) {
                return test::failureOf(
                    c.auth().signInWithPassword(u"a@b.c"_s, u"secret"_s), BackendFailure::rest({}));
            } },
        { "file upload", [](SupabaseClientOptions &o) { o.uploadTimeout = 400ms; },
            [](SupabaseClient &c) {
                return test::failureOf(
                    c.storage(u"lab-reports"_s).upload(u"c/p/r_a.pdf"_s, "%PDF"), BackendFailure::rest({}));
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All three deadlines start at 60 s and the case then cuts its own to 400 ms; in the other
        // order the long values would overwrite the short one. A request that obeyed the wrong
        // deadline would miss the 3 s bound below.
        SupabaseClientOptions options = optionsFor(server.url(), 60s);
        options.authTimeout = 60s;
        options.uploadTimeout = 60s;
        c.shortDeadline(options);
        SupabaseClient client(options);

        QElapsedTimer elapsed;
        elapsed.start();
        const BackendFailure failure = c.call(client);
        // Five percent of 400 ms is 20 ms, so the timer may fire at 380 ms; 360 leaves another 20
        // ms of slack. The lower bound shows that the request really waited instead of failing at
        // once.
        EXPECT_GE(elapsed.elapsed(), 360); // coarse timers may fire up to 5 % early
        EXPECT_LT(elapsed.elapsed(), 3000);
        EXPECT_EQ(failure.kind, BackendFailure::Kind::Network);
        EXPECT_EQ(failure.networkKind, BackendFailure::NetworkKind::Timeout);
        EXPECT_EQ(AppException::fromSupabase(failure).message(),
            u"Unable to connect. Please check your internet connection."_s);
    }
}

TEST(HttpTransport, PerRequestDeadlineOverridesTheClientOne)
{
    SilentServer server;
    SupabaseClient client(optionsFor(server.url(), 60s));
    QElapsedTimer elapsed;
    elapsed.start();
    // The client allows 60 s, so a timeout seen within 3 s comes from the 300 ms set on the query.
    const BackendFailure failure = failureOf(client.from(u"profiles"_s).select().timeout(300ms).get());
    EXPECT_EQ(failure.networkKind, BackendFailure::NetworkKind::Timeout);
    EXPECT_LT(elapsed.elapsed(), 3000);
}

TEST(HttpTransport, RefusedConnectionIsANetworkFailure)
{
    // The helper's probe server is destroyed on return and gives up its port, so the connection is
    // refused instead of running into the 60 s deadline.
    const quint16 port = test::closedLocalPort();
    SupabaseClient client(optionsFor(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), 60s));
    const BackendFailure failure = failureOf(client.rpc(u"check_invite_code"_s, R"({"p_code":"X"})"));
    EXPECT_EQ(failure.kind, BackendFailure::Kind::Network);
    EXPECT_EQ(failure.networkKind, BackendFailure::NetworkKind::ConnectionRefused);
}

TEST(HttpTransport, AnswerThatEndsEarlyIsAFailureOfItsRequest)
{
    // A head promising a body that does not (wholly) come, in each form a broken connection
    // leaves; none may read as an answer, least of all as "no rows".
    struct Case
    {
        const char *name;
        QByteArray answer;
        // Network when the transport sees that the answer was cut, Rest when the HTTP answer is
        // complete but its body is not the rows asked for.
        BackendFailure::Kind kind;
    };
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // The first two answers promise 120 bytes and bring 0 and 12. In the chunked one the size b is
    // hexadecimal for 11, which the chunk does hold, but the zero-size chunk that ends such a body
    // never comes. The last answer is whole by its length of 2, yet holds an object instead of a
    // list.
    const std::vector<Case> cases {
        { "head with a length and no body", head + "Content-Length: 120\r\n\r\n",
            BackendFailure::Kind::Network },
        { "body shorter than its length", head + "Content-Length: 120\r\n\r\n[{\"id\":\"a\"},",
            BackendFailure::Kind::Network },
        { "chunked body cut before its last chunk",
            head + "Transfer-Encoding: chunked\r\n\r\nb\r\n[{\"id\":\"a\"}\r\n",
            BackendFailure::Kind::Network },
        // Without a length the close is the body's end: the empty body is no list of rows.
        { "head alone, closed", head + "\r\n", BackendFailure::Kind::Rest },
        { "an object where rows belong", head + "Content-Length: 2\r\n\r\n{}", BackendFailure::Kind::Rest },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.answer);
        SupabaseClient client(optionsFor(server.url(), 5s));
        const BackendFailure rows = failureOf(client.from(u"patients"_s).select().get());
        EXPECT_EQ(rows.kind, c.kind) << rows.message.toStdString();
        // With maybeSingle() having no row is a valid result, so a cut answer could pass for one
        // here; it must fail with the same kind as the list read.
        const BackendFailure atMostOne = failureOf(client.from(u"patients"_s).select().maybeSingle().get());
        EXPECT_EQ(atMostOne.kind, c.kind) << atMostOne.message.toStdString();
    }
}

TEST(HttpTransport, WholeAnswersOfAnyStatusStillRead)
{
    ScriptedServer empty("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n[]");
    SupabaseClient client(optionsFor(empty.url(), 5s));
    EXPECT_TRUE(test::await(client.from(u"patients"_s).select().get()).toArray().isEmpty());

    // Qt reports these statuses as errors of its own; they are whole answers all the same.
    for (const QByteArray &status : { QByteArray("400 Bad Request"), QByteArray("404 Not Found"),
             QByteArray("409 Conflict"), QByteArray("503 Service Unavailable") }) {
        SCOPED_TRACE(status.constData());
        const QByteArray body = R"({"code":"PGRST205","message":"refused","details":null,"hint":null})";
        // The length is taken from the body itself, so the answer is complete and only its status
        // makes it a failure.
        ScriptedServer server("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        SupabaseClient refused(optionsFor(server.url(), 5s));
        const BackendFailure failure = failureOf(refused.from(u"patients"_s).select().get());
        EXPECT_EQ(failure.kind, BackendFailure::Kind::Rest);
        // This code stands only in the JSON body, so it shows that the body was still read
        // although Qt reported an error.
        EXPECT_EQ(failure.code, u"PGRST205"_s);
        EXPECT_EQ(failure.httpStatus, status.left(3).toInt());
    }
}

} // namespace
} // namespace tovira
