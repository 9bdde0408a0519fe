/*
 * Sends malformed, oversized and stalled requests and checks that each is refused with the
 * expected status while stored data stays as it was. The first test compares the clinic's patients
 * and a stored object before and after a table of bad requests, and ends that table with valid
 * ones. The other two write raw bytes to a connection, because an ordinary client would not send a
 * head without its body or stop halfway. They also check that the server closes the connection in
 * time. The last test shortens the server's timeouts and has to put them back.
 */
#include "standin_client.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

class StandinHostileInput : public StandinClinicTest
{
protected:
    Headers anonHeaders() const
    {
        return { { "apikey", client->standIn().anonKey.toUtf8() }, { "Content-Type", "application/json" },
            { "X-Supabase-Api-Version", "2024-01-01" } };
    }

    // Gives every patient the note "kept", which the valid update in the first test writes again,
    // so the comparison of the stored rows still holds after it. The status is checked with EXPECT
    // because gtest's ASSERT macros need a function that returns void.
    QString addPatient(const QString &name, const QString &mobile)
    {
        const QString id = StandinClient::newId();
        const Reply reply = client->rest("POST", u"/rest/v1/patients?select=*"_s,
            QJsonObject { { u"id"_s, id }, { u"full_name"_s, name }, { u"mobile"_s, mobile },
                { u"notes"_s, u"kept"_s } },
            &admin, kUpsertOne);
        EXPECT_EQ(reply.status, 201) << reply.body.constData();
        return id;
    }

    // Returns the raw answer for a byte-by-byte comparison. Ordering by id keeps the rows in the
    // same place from one call to the next.
    QByteArray patientsOfClinic()
    {
        return client->rest("GET", u"/rest/v1/patients?select=id,full_name,notes&order=id"_s, {}, &admin)
            .body;
    }

    // Builds only the head. The length is what the request announces, not what is sent, so a
    // caller can promise a body and leave it out or add just a part of it.
    QByteArray head(const QByteArray &method, const QByteArray &target, const Headers &headers, qint64 length)
    {
        QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: supabase.localhost\r\n";
        for (const auto &[name, value] : headers)
            out += name + ": " + value + "\r\n";
        return out + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    }

    // "HTTP/1.1 " is nine characters long, so "HTTP/1.1 413 ..." gives 413. Anything else,
    // including an empty answer, gives 0, which equals none of the expected statuses.
    static int statusOf(const QByteArray &received)
    {
        return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0;
    }
};

TEST_F(StandinHostileInput, RefusedRequestsChangeNothingAndOrdinaryOnesStillWork)
{
    const QString ayesha = addPatient(u"Ayesha Khan"_s, u"0300"_s);
    addPatient(u"Bilal"_s, u"0301"_s);
    const QString object = admin.clinicId + u"/"_s + ayesha + u"/report.pdf"_s;
    ASSERT_EQ(client
                  ->send("POST", u"/storage/v1/object/lab-reports/"_s + object, "original",
                      client->userHeaders(admin, "application/pdf"))
                  .status,
        200);
    // Taken once both patients are stored and before the first bad request.
    const QByteArray before = patientsOfClinic();

    // Each filter adds 11 characters, so the address grows to about 770,000. That stays below the
    // 1 MiB at which a head is refused with 431, so the 400 comes from the number of filters.
    QString manyFilters = u"/rest/v1/patients?select=id"_s;
    for (int i = 0; i < 70000; ++i)
        manyFilters += u"&id=is.null"_s;
    const QByteArray zeroText = R"({"full_name":"Ayesha Khan\u0000XYZ","mobile":"1"})";

    const Headers user = client->userHeaders(admin);
    const Headers pdf = client->userHeaders(admin, "application/pdf");
    const QString signPath = u"/storage/v1/object/sign/lab-reports/"_s + object;
    // Several rows sit right at a limit: 604800 seconds, which is 7 * 24 * 3600, is accepted and
    // 604801 is not, and the two oversized bodies exceed 4 MiB and 25 MiB by one byte. The
    // accepted range ends at the largest signed 64-bit number, 9223372036854775807, which the
    // refused one exceeds. The valid rows stand last, so they also show that the server still
    // works after the refusals.
    const QList<AnswerCase> cases {
        { "update without a filter", "PATCH", u"/rest/v1/patients"_s, R"({"notes":"x"})", user, 400,
            u"code"_s, u"21000"_s },
        { "update with only a select", "PATCH", u"/rest/v1/patients?select=id"_s, R"({"notes":"x"})", user,
            400, u"code"_s, u"21000"_s },
        { "delete without a filter", "DELETE", u"/rest/v1/patients"_s, {}, user, 400, u"code"_s, u"21000"_s },
        { "zero byte in an update filter", "PATCH", u"/rest/v1/patients?full_name=eq.Ayesha%20Khan%00XYZ"_s,
            R"({"notes":"x"})", user, 400, u"code"_s, u"22021"_s },
        { "zero byte in a read filter", "GET", u"/rest/v1/patients?full_name=eq.Ayesha%20Khan%00XYZ"_s, {},
            user, 400, u"code"_s, u"22021"_s },
        { "zero byte in body text", "PATCH", u"/rest/v1/patients?id=eq."_s + ayesha, zeroText, user, 400,
            u"code"_s, u"22P05"_s },
        { "zero byte in an inserted row", "POST", u"/rest/v1/patients"_s,
            R"({"id":")" + StandinClient::newId().toUtf8() + R"(","full_name":"x\u0000","mobile":"2"})", user,
            400, u"code"_s, u"22P05"_s },
        { "zero byte in a password", "POST", u"/auth/v1/token?grant_type=password"_s,
            R"({"email":")" + admin.email.toUtf8() + R"(","password":"secret-pass\u0000anything"})",
            anonHeaders(), 400, u"code"_s, u"validation_failed"_s },
        { "zero byte in a sign-up password", "POST", u"/auth/v1/signup"_s,
            R"({"email":"zero@example.test","password":"secret\u0000pass","data":{"clinic_name":"Z"}})",
            anonHeaders(), 400, u"code"_s, u"validation_failed"_s },
        { "zero byte in an object name", "POST", u"/storage/v1/object/lab-reports/"_s + object + u"%00x"_s,
            "replaced", pdf, 400, u"code"_s, u"InvalidKey"_s },
        { "zero byte in a bucket", "POST", u"/storage/v1/object/lab-reports%00x/"_s + object, "replaced", pdf,
            400, u"code"_s, u"InvalidBucketName"_s },
        { "70,000 filters", "GET", manyFilters, {}, user, 400, u"code"_s, u"PGRST100"_s },
        { "range past any row position", "GET", u"/rest/v1/patients?select=id"_s, {},
            user + Headers { { "Range", "12345678901234567890-" } }, 416, u"code"_s, u"PGRST103"_s },
        { "short invite code", "PATCH", u"/rest/v1/clinics?id=eq."_s + admin.clinicId,
            R"({"invite_code":"A"})", user, 400, u"code"_s, u"23514"_s },
        { "invite code outside the alphabet", "PATCH", u"/rest/v1/clinics?id=eq."_s + admin.clinicId,
            R"({"invite_code":"ABCDEFG1"})", user, 400, u"code"_s, u"23514"_s },
        { "signed address for more than a week", "POST", signPath, R"({"expiresIn":604801})", user, 400 },
        { "REST body over 4 MiB", "POST", u"/rest/v1/patients"_s, QByteArray(4 * 1024 * 1024 + 1, ' '), user,
            413 },
        { "object over 25 MiB", "POST", u"/storage/v1/object/lab-reports/"_s + admin.clinicId + u"/big.pdf"_s,
            QByteArray(25 * 1024 * 1024 + 1, 'x'), pdf, 413 },
        // What is sound goes on as before.
        { "filtered update", "PATCH", u"/rest/v1/patients?id=eq."_s + ayesha + u"&select=notes"_s,
            R"({"notes":"kept"})", user + Headers { { "Prefer", "return=representation" } }, 200 },
        { "full range", "GET", u"/rest/v1/patients?select=id"_s, {},
            user + Headers { { "Range", "0-9223372036854775807" } }, 200 },
        { "valid invite code", "PATCH", u"/rest/v1/clinics?id=eq."_s + admin.clinicId,
            R"({"invite_code":"HJKMNP23"})", user, 204 },
        { "signed address for a week", "POST", signPath, R"({"expiresIn":604800})", user, 200 },
    };
    expectAnswers(*client, cases, 30000);

    EXPECT_EQ(patientsOfClinic(), before) << "no refused request changed a patient";
    // One bad upload used this object's name followed by a zero byte and more text. Code that cut
    // the name at the zero would have overwritten this object.
    const Reply original
        = client->send("GET", u"/storage/v1/object/lab-reports/"_s + object, {}, client->userHeaders(admin));
    EXPECT_EQ(original.status, 200);
    EXPECT_EQ(original.body, "original") << "no refused upload replaced the object of its prefix";
    // The correct password without the zero byte and the text after it, which was refused in the
    // table.
    const Reply signIn = client->send("POST", u"/auth/v1/token?grant_type=password"_s,
        R"({"email":")" + admin.email.toUtf8() + R"(","password":"secret-pass"})", anonHeaders());
    EXPECT_EQ(signIn.status, 200) << "the stand-in still answers";
}

TEST_F(StandinHostileInput, HeadsAreJudgedBeforeAnyBodyIsRead)
{
    // Each head announces 500 MB and sends none of it: the answer must come from the head alone.
    const QByteArray key = client->standIn().anonKey.toUtf8();
    const QByteArray bearer = "Bearer " + admin.accessToken.toUtf8();
    struct Case
    {
        const char *what;
        QByteArray request;
        int status;
    };
    // 524,288,000 bytes, far above both the 4 MiB limit for REST bodies and the 25 MiB limit for
    // objects.
    const qint64 huge = 500LL * 1024 * 1024;
    // Credentials are judged before size: the same huge length gives 401 or, for an upload, 400
    // without valid credentials, and 413 with them. The last three requests are written out by
    // hand because head() adds a well-formed Content-Length to whatever it builds. The padding of
    // 1100 KiB exceeds the 1 MiB limit for a head.
    const Case cases[] = {
        { "REST without a key", head("POST", "/rest/v1/patients", {}, huge), 401 },
        { "auth with a foreign key", head("POST", "/auth/v1/signup", { { "apikey", "x.y.z" } }, huge), 401 },
        { "REST with a forged token",
            head("POST", "/rest/v1/patients", { { "apikey", key }, { "Authorization", "Bearer a.b.c" } },
                huge),
            401 },
        { "upload without a token",
            head("POST", "/storage/v1/object/lab-reports/" + admin.clinicId.toUtf8() + "/x.pdf", {}, huge),
            400 },
        { "REST over the limit",
            head("POST", "/rest/v1/patients", { { "apikey", key }, { "Authorization", bearer } }, huge),
            413 },
        { "upload over the limit",
            head("POST", "/storage/v1/object/lab-reports/" + admin.clinicId.toUtf8() + "/x.pdf",
                { { "apikey", key }, { "Authorization", bearer } }, huge),
            413 },
        { "control without its token", head("POST", "/_standin/settings", {}, huge), 401 },
        { "chunked body",
            "POST /rest/v1/patients HTTP/1.1\r\nHost: x\r\napikey: " + key
                + "\r\nTransfer-Encoding: chunked\r\n\r\n",
            411 },
        { "malformed length", "POST /rest/v1/patients HTTP/1.1\r\nHost: x\r\nContent-Length: 1e9\r\n\r\n",
            400 },
        { "head over 1 MiB",
            "GET /rest/v1/patients HTTP/1.1\r\nX-Pad: " + QByteArray(1100 * 1024, 'a') + "\r\n\r\n", 431 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto exchange = client->raw(c.request, 5000);
        EXPECT_EQ(statusOf(exchange.received), c.status) << exchange.received.left(200).constData();
        EXPECT_TRUE(exchange.closed) << "a refused body is not read: the connection ends";
        // The server has to end the exchange by itself before the 5000 given to raw() run out.
        EXPECT_LT(exchange.elapsedMs, 5000);
    }
}

TEST_F(StandinHostileInput, ConnectionsThatStopSendingAreClosed)
{
    // Shortened for the run while this test lasts; only connections in the middle of a request
    // notice, and the clients of other tests never pause there.
    ASSERT_EQ(client->setSettings({ { u"header_timeout"_s, 1 }, { u"body_timeout"_s, 1 } }), 204);
    struct Case
    {
        const char *what;
        QByteArray sent;
        int status;
    };
    // The first request lacks the blank line that ends a head. The second has a complete head that
    // announces 100 bytes, followed by only four.
    const Case cases[] = {
        { "half a head", "GET /rest/v1/patients HTTP/1.1\r\nHost: x\r\n", 408 },
        { "half a body",
            head("POST", "/auth/v1/signup", { { "apikey", client->standIn().anonKey.toUtf8() } }, 100)
                + "{\"em",
            408 },
    };
    // Uses EXPECT throughout, so a failing case does not leave the test before the timeouts are
    // restored below.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto exchange = client->raw(c.sent, 10000);
        EXPECT_TRUE(exchange.closed);
        // Leaves room above the timeout of one second, yet stays below the 10000 given to raw(),
        // so a server that never closes the connection cannot pass.
        EXPECT_LT(exchange.elapsedMs, 6000);
        EXPECT_EQ(statusOf(exchange.received), c.status) << exchange.received.left(200).constData();
    }
    EXPECT_EQ(client->setSettings({ { u"header_timeout"_s, 30 }, { u"body_timeout"_s, 30 } }), 204);
}

} // namespace
