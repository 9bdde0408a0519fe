#include "standin_client.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

class StandinStorage : public StandinClinicTest
{
protected:
    void SetUp() override
    {
        StandinClinicTest::SetUp();
        if (HasFatalFailure())
            return;
        // The first segment is the clinic's id, the folder whose protection the tests check. The
        // two fresh ids keep tests from meeting each other's objects.
        path = u"%1/%2/%3_lab_result__1_.pdf"_s.arg(
            admin.clinicId, StandinClient::newId(), StandinClient::newId());
    }

    // The client's form: a multipart body with the cacheControl field and the file part.
    Reply upload(const Account &as, const QString &objectPath, const QByteArray &bytes, bool upsert)
    {
        // The boundary must not occur in the uploaded bytes. The header names it bare, each part
        // starts with it after two dashes, and the last one has two more dashes behind it.
        const QByteArray boundary = "standin-boundary-42";
        QByteArray body;
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n";
        body += "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"lab.pdf\"\r\n"
              "Content-Type: application/pdf\r\n\r\n"
            + bytes + "\r\n";
        body += "--" + boundary + "--\r\n";
        Headers headers { { "apikey", client->standIn().anonKey.toUtf8() },
            { "Authorization", "Bearer " + as.accessToken.toUtf8() },
            { "Content-Type", "multipart/form-data; boundary=" + boundary } };
        // A plain upload leaves the header out altogether instead of sending "false".
        if (upsert)
            headers.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
        return client->send("POST", u"/storage/v1/object/lab-reports/"_s + objectPath, body, headers);
    }

    // The lifetime goes into the body in seconds; the answer holds an address whose token stands
    // in for the credentials.
    Reply sign(const Account &as, const QString &objectPath, int seconds)
    {
        return client->send("POST", u"/storage/v1/object/sign/lab-reports/"_s + objectPath,
            QJsonDocument(QJsonObject { { u"expiresIn"_s, seconds } }).toJson(),
            { { "apikey", client->standIn().anonKey.toUtf8() },
                { "Authorization", "Bearer " + as.accessToken.toUtf8() },
                { "Content-Type", "application/json" } });
    }

    QString path;
};

TEST_F(StandinStorage, SignedAddressServesTheFileWithoutHeadersUntilItExpires)
{
    // The literal keeps its full length, so the zero byte stays part of the data; a plain C string
    // would end there. Together with the bytes above 0x7f it shows that content passes through
    // unchanged.
    const QByteArray pdf = "%PDF-1.4\n\x00\x01\x02 binary \xff\xfe"_ba;
    const Reply stored = upload(admin, path, pdf, true);
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    EXPECT_EQ(stored.object().value(u"Key"_s).toString(), u"lab-reports/"_s + path);

    const Reply signedReply = sign(admin, path, 2);
    // Started after the answer arrived, so it runs slightly behind the real age of the token.
    QElapsedTimer sinceSigned;
    sinceSigned.start();
    ASSERT_EQ(signedReply.status, 200) << signedReply.body.constData();
    const QString signedPath = signedReply.object().value(u"signedURL"_s).toString();
    ASSERT_TRUE(signedPath.startsWith(u"/object/sign/lab-reports/"_s + path + u"?token="_s));

    // The returned address is relative to /storage/v1. No headers are sent: the token in the query
    // is the sole credential.
    const Reply fetched = client->send("GET", u"/storage/v1"_s + signedPath);
    ASSERT_EQ(fetched.status, 200) << fetched.body.constData();
    EXPECT_EQ(fetched.body, pdf);
    EXPECT_EQ(fetched.header("Content-Type"), "application/pdf");

    // The same token on another object is refused.
    const QString otherPath = signedPath;
    // Replacing ".pdf?" alters the object's name and leaves the token as it was. The copy is
    // needed because replace changes the string in place and the original is fetched again below.
    const Reply mismatch
        = client->send("GET", u"/storage/v1"_s + QString(otherPath).replace(u".pdf?"_s, u".png?"_s));
    EXPECT_EQ(mismatch.status, 400);

    // Refused once its two seconds are past, and not within the first of them.
    Reply expired;
    // Polls until the first answer other than 200 and keeps that answer for the checks below.
    ASSERT_TRUE(waitUntil([&] {
        expired = client->send("GET", u"/storage/v1"_s + signedPath);
        return expired.status != 200;
    }));
    // The bound is 1000 and not 2000 milliseconds, which leaves room for an expiry counted in
    // whole seconds.
    EXPECT_GE(sinceSigned.elapsed(), 1000) << "refused before it expired";
    EXPECT_EQ(expired.status, 400);
    EXPECT_EQ(expired.object().value(u"error"_s).toString(), u"InvalidJWT"_s);
}

TEST_F(StandinStorage, UpsertReplacesAndAPlainSecondUploadIsADuplicate)
{
    ASSERT_EQ(upload(admin, path, "first", true).status, 200);
    ASSERT_EQ(upload(admin, path, "second", true).status, 200);
    const Reply download = client->send("GET", u"/storage/v1/object/lab-reports/"_s + path, {},
        { { "Authorization", "Bearer " + admin.accessToken.toUtf8() } });
    EXPECT_EQ(download.body, "second");

    // Without the upsert header the existing object must not be replaced: HTTP 400 outside, and
    // "409" as a string in the body.
    const Reply duplicate = upload(admin, path, "third", false);
    EXPECT_EQ(duplicate.status, 400);
    EXPECT_EQ(duplicate.object().value(u"statusCode"_s).toString(), u"409"_s);
    EXPECT_EQ(duplicate.object().value(u"error"_s).toString(), u"Duplicate"_s);
}

TEST_F(StandinStorage, AnotherClinicCanNeitherWriteNorSignTheFolder)
{
    // The object has to exist first, so that the refusals below are about access and not about an
    // absent file.
    ASSERT_EQ(upload(admin, path, "bytes", true).status, 200);
    const Account other = client->createClinic();

    const Reply write = upload(other, path, "mine now", true);
    EXPECT_EQ(write.status, 400);
    EXPECT_EQ(write.object().value(u"statusCode"_s).toString(), u"403"_s);

    const Reply signedReply = sign(other, path, 60);
    EXPECT_EQ(signedReply.status, 400);
    // Signing answers 404 where writing answers 403, so the other clinic is not told that the file
    // exists.
    EXPECT_EQ(signedReply.object().value(u"statusCode"_s).toString(), u"404"_s);
    EXPECT_EQ(signedReply.object().value(u"message"_s).toString(), u"Object not found"_s);

    const Reply noBucket = client->send("POST", u"/storage/v1/object/x-rays/a/b.pdf"_s, "x",
        { { "Authorization", "Bearer " + admin.accessToken.toUtf8() } });
    EXPECT_EQ(noBucket.object().value(u"error"_s).toString(), u"Bucket not found"_s);
    // A lifetime of zero is refused even to the owner of the file.
    EXPECT_EQ(sign(admin, path, 0).status, 400);
}

} // namespace
