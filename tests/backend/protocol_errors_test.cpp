#include "standin_client.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

class StandinProtocolErrors : public StandinClinicTest
{
protected:
    void TearDown() override { client->control("DELETE", u"faults"_s, { { u"user"_s, admin.userId } }); }

    void expectStillServing()
    {
        const Reply healthy = client->rest("GET", u"/rest/v1/profiles?select=id"_s, {}, &admin);
        EXPECT_EQ(healthy.status, 200) << healthy.body.constData();
    }
};

TEST_F(StandinProtocolErrors, MalformedRequestsGetTheProtocolsErrors)
{
    const QByteArray key = client->standIn().anonKey.toUtf8();
    const QByteArray user = "Bearer " + admin.accessToken.toUtf8();
    const Headers asUser { { "apikey", key }, { "Authorization", user },
        { "Content-Type", "application/json" } };
    // A token of the right shape signed with some other secret.
    const QByteArray forged = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJl";
    const QList<AnswerCase> cases {
        { "no key", "GET", u"/rest/v1/patients"_s, {}, {}, 401, u"message"_s,
            u"No API key found in request"_s },
        { "garbage key", "GET", u"/rest/v1/patients"_s, {}, { { "apikey", "nope" } }, 401, u"message"_s,
            u"Invalid API key"_s },
        { "forged key", "GET", u"/auth/v1/user"_s, {}, { { "apikey", forged } }, 401, u"message"_s,
            u"Invalid API key"_s },
        { "garbage bearer", "GET", u"/rest/v1/patients"_s, {},
            { { "apikey", key }, { "Authorization", "Bearer x.y" } }, 401, u"code"_s, u"PGRST301"_s },
        { "unknown table", "GET", u"/rest/v1/nothing"_s, {}, asUser, 404, u"code"_s, u"PGRST205"_s },
        { "unknown column", "GET", u"/rest/v1/patients?select=nope"_s, {}, asUser, 400, u"code"_s,
            u"42703"_s },
        { "unknown filter column", "GET", u"/rest/v1/patients?nope=eq.1"_s, {}, asUser, 400, u"code"_s,
            u"42703"_s },
        { "unknown operator", "GET", u"/rest/v1/patients?age=about.3"_s, {}, asUser, 400, u"code"_s,
            u"PGRST100"_s },
        { "filter without operator", "GET", u"/rest/v1/patients?age=3"_s, {}, asUser, 400, u"code"_s,
            u"PGRST100"_s },
        { "unclosed quote", "GET", u"/rest/v1/patients?full_name=in.(%22a,b)"_s, {}, asUser, 400, u"code"_s,
            u"PGRST100"_s },
        { "bad order", "GET", u"/rest/v1/patients?order=age.sideways"_s, {}, asUser, 400, u"code"_s,
            u"PGRST100"_s },
        { "bad limit", "GET", u"/rest/v1/patients?limit=many"_s, {}, asUser, 400, u"code"_s, u"PGRST100"_s },
        { "bad uuid", "GET", u"/rest/v1/patients?id=eq.not-a-uuid"_s, {}, asUser, 400, u"code"_s,
            u"22P02"_s },
        { "bad timestamp", "GET", u"/rest/v1/patients?updated_at=gt.yesterday-ish"_s, {}, asUser, 400,
            u"code"_s, u"22007"_s },
        { "malformed json", "POST", u"/rest/v1/patients"_s, "{\"id\":", asUser, 400, u"code"_s,
            u"PGRST102"_s },
        { "json scalar", "POST", u"/rest/v1/patients"_s, "42", asUser, 400, u"code"_s, u"PGRST102"_s },
        { "unknown body column", "POST", u"/rest/v1/patients"_s, "{\"nope\":1}", asUser, 400, u"code"_s,
            u"PGRST204"_s },
        { "wrong value kind", "POST", u"/rest/v1/patients"_s,
            "{\"id\":\"7f1c9d8e-2b7a-4c1e-9a55-0d7c1f0b6a10\",\"full_name\":\"A\",\"mobile\":\"1\",\"age\":1."
            "5}",
            asUser, 400, u"code"_s, u"22P02"_s },
        { "missing required column", "POST", u"/rest/v1/patients"_s,
            "{\"id\":\"7f1c9d8e-2b7a-4c1e-9a55-0d7c1f0b6a11\"}", asUser, 400, u"code"_s, u"23502"_s },
        { "unknown function", "POST", u"/rest/v1/rpc/nothing"_s, "{}", asUser, 404, u"code"_s,
            u"PGRST202"_s },
        { "wrong arguments", "POST", u"/rest/v1/rpc/check_invite_code"_s, "{\"code\":\"A\"}", asUser, 404,
            u"code"_s, u"PGRST202"_s },
        { "delete", "DELETE", u"/rest/v1/patients?id=eq.7f1c9d8e-2b7a-4c1e-9a55-0d7c1f0b6a10"_s, {}, asUser,
            405, u"code"_s, u"PGRST117"_s },
        { "auth bad json", "POST", u"/auth/v1/signup"_s, "{",
            { { "apikey", key }, { "X-Supabase-Api-Version", "2024-01-01" } }, 400, u"code"_s,
            u"bad_json"_s },
        { "auth bad email", "POST", u"/auth/v1/signup"_s, "{\"email\":\"nope\",\"password\":\"secret1\"}",
            { { "apikey", key }, { "X-Supabase-Api-Version", "2024-01-01" } }, 400, u"code"_s,
            u"validation_failed"_s },
        { "unsupported grant", "POST", u"/auth/v1/token?grant_type=magic"_s, "{}", { { "apikey", key } }, 400,
            u"error_code"_s, u"invalid_credentials"_s },
        { "user without token", "GET", u"/auth/v1/user"_s, {}, { { "apikey", key } }, 401, u"error_code"_s,
            u"no_authorization"_s },
        { "logout bad scope", "POST", u"/auth/v1/logout?scope=everyone"_s, {},
            { { "apikey", key }, { "Authorization", user } }, 400, u"error_code"_s, u"validation_failed"_s },
        { "upload without token", "POST", u"/storage/v1/object/lab-reports/a/b.pdf"_s, "x", {}, 400,
            u"statusCode"_s, u"403"_s },
        { "signed fetch bad token", "GET", u"/storage/v1/object/sign/lab-reports/a/b.pdf?token=abc"_s, {}, {},
            400, u"error"_s, u"InvalidJWT"_s },
        { "sign without body", "POST", u"/storage/v1/object/sign/lab-reports/a/b.pdf"_s, {},
            { { "Authorization", user } }, 400, u"statusCode"_s, u"400"_s },
        { "control without token", "POST", u"/_standin/faults"_s, "{}", {}, 401, u"message"_s,
            u"control token missing or wrong"_s },
        { "unknown route", "GET", u"/nowhere"_s, {}, {}, 404, u"message"_s,
            u"no Route matched with those values"_s },
    };
    expectAnswers(*client, cases);
    expectStillServing();
}

TEST_F(StandinProtocolErrors, BrokenHttpDoesNotStopTheServer)
{
    const QUrl url(client->standIn().url);
    const QList<QByteArray> garbage {
        "NOT HTTP AT ALL\r\n\r\n",
        "POST /rest/v1/patients HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n{\"id\":",
        "GET /rest/v1/patients?select=%ZZ HTTP/1.1\r\nHost: x\r\napikey: x\r\n\r\n",
        "GET /rest/v1/patients HTTP/1.1\r\nHost: x\r\n",
    };
    for (const QByteArray &bytes : garbage) {
        SCOPED_TRACE(bytes.constData());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(url.port()));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        socket.waitForReadyRead(300);
        socket.abort();
        expectStillServing();
    }
}

TEST_F(StandinProtocolErrors, InjectedFaultsAnswerAsAsked)
{
    // Faults name this test's user, so that tests running beside it are not touched.
    const auto fault = [&](QJsonObject body) {
        body.insert(u"user"_s, admin.userId);
        return client->control("POST", u"faults"_s, body).status;
    };
    ASSERT_EQ(fault({ { u"table"_s, u"patients"_s }, { u"status"_s, 503 },
                  { u"body"_s, QJsonObject { { u"code"_s, u"57P01"_s }, { u"message"_s, u"going down"_s } } },
                  { u"times"_s, 1 } }),
        204);
    const Reply faulted = client->rest("GET", u"/rest/v1/patients?select=id"_s, {}, &admin);
    EXPECT_EQ(faulted.status, 503);
    EXPECT_EQ(faulted.object().value(u"code"_s).toString(), u"57P01"_s);
    EXPECT_EQ(client->rest("GET", u"/rest/v1/patients?select=id"_s, {}, &admin).status, 200); // used up

    // A canned answer the schema itself cannot give: two rows for one platform.
    const QJsonObject row { { u"platform"_s, u"windows"_s }, { u"latest_version"_s, u"9.0.0"_s },
        { u"download_url"_s, u"x"_s } };
    ASSERT_EQ(fault({ { u"table"_s, u"app_versions"_s }, { u"status"_s, 200 },
                  { u"body"_s, QJsonArray { row, row } }, { u"times"_s, 1 } }),
        204);
    EXPECT_EQ(client->rest("GET", u"/rest/v1/app_versions?select=*&platform=eq.windows"_s, {}, &admin)
                  .array()
                  .size(),
        2);

    ASSERT_EQ(fault({ { u"path"_s, u"/rest/v1/doctors"_s }, { u"kind"_s, u"drop"_s } }), 204);
    EXPECT_NE(client->rest("GET", u"/rest/v1/doctors?select=id"_s, {}, &admin).networkError, 0);
    // Another user is not affected.
    const Account other = client->createClinic();
    EXPECT_EQ(client->rest("GET", u"/rest/v1/doctors?select=id"_s, {}, &other).status, 200);

    ASSERT_EQ(fault({ { u"table"_s, u"medicines"_s }, { u"kind"_s, u"hang"_s } }), 204);
    const Reply hung = client->send("GET", u"/rest/v1/medicines?select=id"_s, {},
        { { "apikey", client->standIn().anonKey.toUtf8() },
            { "Authorization", "Bearer " + admin.accessToken.toUtf8() } },
        800);
    EXPECT_EQ(hung.status, 0);

    ASSERT_EQ(client->control("DELETE", u"faults"_s, { { u"user"_s, admin.userId } }).status, 204);
    EXPECT_EQ(client->rest("GET", u"/rest/v1/doctors?select=id"_s, {}, &admin).status, 200);
    EXPECT_EQ(client->rest("GET", u"/rest/v1/medicines?select=id"_s, {}, &admin).status, 200);
    EXPECT_EQ(fault({ { u"kind"_s, u"melt"_s }, { u"table"_s, u"x"_s } }), 400);
}

} // namespace
