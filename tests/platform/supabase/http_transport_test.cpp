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
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        });
    }
    [[nodiscard]] QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_server.serverPort())); }

private:
    QTcpServer _server;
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
        SupabaseClientOptions options = optionsFor(server.url(), 60s);
        options.authTimeout = 60s;
        options.uploadTimeout = 60s;
        c.shortDeadline(options);
        SupabaseClient client(options);

        QElapsedTimer elapsed;
        elapsed.start();
        const BackendFailure failure = c.call(client);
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
    const BackendFailure failure = failureOf(client.from(u"profiles"_s).select().timeout(300ms).get());
    EXPECT_EQ(failure.networkKind, BackendFailure::NetworkKind::Timeout);
    EXPECT_LT(elapsed.elapsed(), 3000);
}

TEST(HttpTransport, RefusedConnectionIsANetworkFailure)
{
    const quint16 port = test::closedLocalPort();
    SupabaseClient client(optionsFor(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), 60s));
    const BackendFailure failure = failureOf(client.rpc(u"check_invite_code"_s, R"({"p_code":"X"})"));
    EXPECT_EQ(failure.kind, BackendFailure::Kind::Network);
    EXPECT_EQ(failure.networkKind, BackendFailure::NetworkKind::ConnectionRefused);
}

} // namespace
} // namespace tovira
