#include "core/errors/app_exception.h"
#include "platform/supabase/await_task.h"
#include "platform/supabase/loopback_server.h"
#include "platform/supabase/supabase_client.h"

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tovira {
namespace {

SupabaseClientOptions optionsFor(const QUrl &url)
{
    return test::LoopbackServer::optionsFor(url);
}

// Writes the HTTP answer out by hand. Statuses other than 307 and 308 get the reason "Found", 301
// included; the tests look at the number alone. The zero Content-Length ends the answer at its
// headers, so the client need not wait for a body.
QByteArray redirectTo(int status, const QUrl &elsewhere)
{
    const char *reason = status == 307 ? "Temporary Redirect"
        : status == 308                ? "Permanent Redirect"
                                       : "Found";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nLocation: " + elsewhere.toEncoded()
        + "/rest/v1/patients\r\nContent-Length: 0\r\n\r\n";
}

// A followed redirect would carry the request to another server. With 307 and 308 the method and
// body are kept as well, so a sign-up or sign-in would hand over the password.
TEST(WireSafety, ARedirectIsAFailureAndNothingReachesItsTarget)
{
    struct Case
    {
        const char *name;
        int status;
        // Takes the client as an argument because the loop builds a new one for each case. The
        // lambdas capture nothing, so a suspended call depends on no closure.
        std::function<QCoro::Task<void>(SupabaseClient &)> call;
    };
    const std::vector<Case> cases {
        { "table read", 302,
            [](SupabaseClient &c) -> QCoro::Task<void> {
                co_await c.from(u"patients"_s)
                    .select()
                    .gt(u"updated_at"_s, u"2000-01-01T00:00:00.000Z"_s)
                    .get();
            } },
        { "sign-up", 307,
            [](SupabaseClient &c) -> QCoro::Task<void> {
                co_await c.auth().signUp(u"a@b.c"_s, u"secret-password"_s, R"({"full_name":"A"})");
            } },
        { "sign-in", 308,
            [](SupabaseClient &c) -> QCoro::Task<void> {
                co_await c.auth().signInWithPassword(u"a@b.c"_s, u"secret-password"_s);
            } },
        { "file upload", 307,
            [](SupabaseClient &c) -> QCoro::Task<void> {
                co_await c.storage(u"lab-reports"_s).upload(u"c/p/r_a.pdf"_s, "%PDF");
            } },
        { "procedure", 301,
            [](SupabaseClient &c) -> QCoro::Task<void> {
                co_await c.rpc(u"check_invite_code"_s, R"({"p_code":"ABCD2345"})");
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New servers for each case, so the request lists start empty.
        test::LoopbackServer elsewhere;
        test::LoopbackServer backend;
        backend.answer = redirectTo(c.status, elsewhere.url());
        SupabaseClient client(optionsFor(backend.url()));

        const BackendFailure failure = test::failureOf(c.call(client), BackendFailure::rest(u"none"_s));
        EXPECT_EQ(failure.kind, BackendFailure::Kind::Network);
        EXPECT_TRUE(failure.message.contains(QString::number(c.status))) << failure.message.toStdString();
        EXPECT_EQ(AppException::fromSupabase(failure).message(), AppException::unableToConnectMessage());
        // Exactly one request: the client neither follows the redirect nor tries again.
        EXPECT_EQ(backend.requests.size(), 1);
        EXPECT_TRUE(elsewhere.requests.isEmpty()) << elsewhere.requests.value(0).toStdString();
    }
}

// The backend's answer is swapped between the calls: the sign-in gets a session, the sign-out a
// redirect. The failure itself is not compared; what matters is the state it leaves.
TEST(WireSafety, ARedirectedSignOutKeepsTheSession)
{
    test::LoopbackServer backend;
    backend.answer = test::LoopbackServer::jsonAnswer(
        R"({"access_token":"token-a","refresh_token":"refresh-a","expires_in":3600,)"
        R"("token_type":"bearer","user":{"id":"u-1","email":"a@b.c","aud":"authenticated"}})");
    SupabaseClient client(optionsFor(backend.url()));
    test::await(client.auth().signInWithPassword(u"a@b.c"_s, u"secret-password"_s));
    ASSERT_TRUE(client.auth().currentSession());

    test::LoopbackServer elsewhere;
    backend.answer = redirectTo(302, elsewhere.url());
    test::failureOf(client.auth().signOut(), BackendFailure::rest(u"none"_s));
    EXPECT_TRUE(client.auth().currentSession()) << "a redirect is no confirmation of the sign-out";
    EXPECT_TRUE(elsewhere.requests.isEmpty());
}

// Dot segments are resolved in a URL path. Under /storage/v1/object/lab-reports/, the path
// c/../../rest/v1/patients would become /storage/v1/object/rest/v1/patients, outside the bucket.
TEST(WireSafety, AStoragePathThatCouldLeaveItsFolderIsRefusedBeforeAnyRequest)
{
    test::LoopbackServer backend;
    SupabaseClient client(optionsFor(backend.url()));
    // Placed between two extensions below, so that code stopping at the NUL would see a .pdf and
    // code reading on a .png.
    const QString nul(QChar(0));
    const QStringList paths { u"../../x"_s, u"c/../../rest/v1/patients"_s, u"c/./p/r.pdf"_s, u"c//r.pdf"_s,
        u"/c/p/r.pdf"_s, u"c/p/"_s, u""_s, u"c\\..\\x"_s, QString(u"c/p/r.pdf"_s + nul + u".png"_s) };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Upload and signing each take a path from the caller, so both have to refuse it.
        for (const bool upload : { true, false }) {
            const StorageBucket bucket = client.storage(u"lab-reports"_s);
            const BackendFailure failure = upload
                ? test::failureOf(bucket.upload(path, "%PDF"), BackendFailure::rest(u"none"_s))
                : test::failureOf(bucket.createSignedUrl(path, 3600), BackendFailure::rest(u"none"_s));
            EXPECT_EQ(failure.kind, BackendFailure::Kind::Storage);
        }
    }
    EXPECT_TRUE(backend.requests.isEmpty()) << backend.requests.value(0).toStdString();

    // A plain path still goes out, to the bucket's own route.
    backend.answer = test::LoopbackServer::jsonAnswer("{}");
    test::await(client.storage(u"lab-reports"_s).upload(u"c/p/r_scan.pdf"_s, "%PDF"));
    ASSERT_EQ(backend.requests.size(), 1);
    // The space after .pdf ends the request target, so the match also rules out anything added to
    // the path.
    EXPECT_TRUE(backend.requests.first().startsWith("POST /storage/v1/object/lab-reports/c/p/r_scan.pdf "));
}

} // namespace
} // namespace tovira
