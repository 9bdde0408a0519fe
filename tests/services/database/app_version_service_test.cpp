#include "platform/supabase/standin_accounts.h"
#include "services/database/app_version_service.h"
#include "support/standin_control.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

// A test switch of the stand-in (published versions, injected faults).
void control(const test::StandIn &standIn, const QString &what, const QJsonObject &body)
{
    // A switch that was accepted answers 204, with no content. ASSERT_EQ needs a function
    // returning void, and on failure it leaves only this helper, not the calling test.
    const test::ControlAnswer answer = test::standInControl(standIn, "POST", what, body);
    ASSERT_EQ(answer.status, 204) << answer.body.data();
}

// Answers every request with one fixed HTTP 200 JSON body.
class CannedServer
{
public:
    explicit CannedServer(QByteArray body)
        : _body(std::move(body))
    {
        // No port is given, so the system picks a free one and url() reads it back; two servers
        // can therefore run side by side.
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                // The request is drained without being parsed, so path and query do not affect the
                // answer. Content-Length tells the client where the body ends, as the server does
                // not close the connection.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + QByteArray::number(_body.size()) + "\r\n\r\n" + _body);
                });
            }
        });
    }
    [[nodiscard]] QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_server.serverPort())); }

private:
    // Declared before _server, so it is destroyed after it and outlives the handlers that read it.
    QByteArray _body;
    QTcpServer _server;
};

QString uniquePlatform()
{
    // Gives "test-" followed by the 32 hex digits of a random UUID.
    return u"test-"_s + QUuid::createUuid().toString(QUuid::Id128);
}

TEST(AppVersionService, OffersThePublishedVersion)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    const QString platform = uniquePlatform();
    control(*standIn, u"app-versions"_s,
        { { "platform"_L1, platform }, { "latest_version"_L1, u"1.3.0"_s },
            { "download_url"_L1, u"https://example.com/tovira-1.3.0.exe"_s },
            { "release_notes"_L1, u"Faster sync"_s } });
    SupabaseClient client(test::standInOptions(*standIn));
    const AppVersionService service(client);

    const auto latest = await(service.getLatestVersion(platform));
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->latestVersion(), u"1.3.0"_s);
    EXPECT_EQ(latest->downloadUrl(), u"https://example.com/tovira-1.3.0.exe"_s);
    // The version in use comes first and the offered one second: 1.3.0 is newer than 1.2.8 because
    // the middle number decides before the last one.
    EXPECT_TRUE(AppVersionInfo::isNewer(u"1.2.8", latest->latestVersion()));

    EXPECT_FALSE(await(service.getLatestVersion(uniquePlatform()))) << "no row: no offer";
}

TEST(AppVersionService, StaysSilentOnAnyFailure)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    const QString platform = uniquePlatform();
    control(*standIn, u"app-versions"_s,
        { { "platform"_L1, platform }, { "latest_version"_L1, u"9.0.0"_s },
            { "download_url"_L1, u"https://x"_s } });
    SupabaseClient client(test::standInOptions(*standIn));
    const AppVersionService service(client);
    // Makes the next GET on the table answer 500, once. The lookup right after it uses the fault
    // up, so no other request to this table may come between.
    control(*standIn, u"faults"_s,
        { { "table"_L1, u"app_versions"_s }, { "method"_L1, u"GET"_s }, { "status"_L1, 500 },
            { "times"_L1, 1 } });
    EXPECT_FALSE(await(service.getLatestVersion(platform))) << "backend error";

    // Nothing listens on this port, so the connection itself fails and there is no HTTP status at
    // all.
    const quint16 port = test::closedLocalPort();
    SupabaseClientOptions offline = test::standInOptions(*standIn);
    offline.url = QUrl(u"http://127.0.0.1:%1"_s.arg(port));
    SupabaseClient offlineClient(offline);
    EXPECT_FALSE(await(AppVersionService(offlineClient).getLatestVersion(platform))) << "offline";

    // Has to come last: it also shows that the row was there all along, so the empty results above
    // came from the failures.
    EXPECT_TRUE(await(service.getLatestVersion(platform))) << "the fault was one answer only";
}

TEST(AppVersionService, TwoRowsForThePlatformGiveNoOffer)
{
    const QByteArray row = R"({"platform":"windows","latest_version":"2.0.0","download_url":"https://x"})";
    CannedServer server("[" + row + "," + row + "]");
    SupabaseClientOptions options;
    options.url = server.url();
    options.anonKey = u"key"_s;
    SupabaseClient client(options);
    EXPECT_FALSE(await(AppVersionService(client).getLatestVersion(u"windows"_s)));

    // The same row on its own is offered, so the refusal above is due to the number of rows and
    // not to their content.
    CannedServer single("[" + row + "]");
    options.url = single.url();
    SupabaseClient singleClient(options);
    EXPECT_TRUE(await(AppVersionService(singleClient).getLatestVersion(u"windows"_s)));
}

} // namespace
} // namespace tovira
