#include "platform/supabase/standin_accounts.h"
#include "services/database/lab_report_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

TEST(LabReportService, SafeNamesAndObjectPaths)
{
    struct Case
    {
        QString fileName;
        QString safe;
    };
    // Letters, digits, dots, hyphens and underscores keep their place and case, and anything else
    // in these rows becomes one underscore per character. So " (" gives two, and the five Arabic
    // letters give five. The emoji gives one, although it takes two UTF-16 units in a QString.
    const std::vector<Case> cases {
        { u"lab result (1).pdf"_s, u"lab_result__1_.pdf"_s },
        { u"CBC-2026_03.v2.PNG"_s, u"CBC-2026_03.v2.PNG"_s },
        { u"تقرير.pdf"_s, u"_____.pdf"_s },
        { u"x😀y.jpg"_s, u"x_y.jpg"_s },
        { u"a/b\\c.pdf"_s, u"a_b_c.pdf"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        EXPECT_EQ(LabReportService::safeFileName(c.fileName), c.safe);
    }
    // The report id goes in front of the cleaned name, so files with the same name from two
    // reports do not collide.
    EXPECT_EQ(LabReportService::objectPath(u"c1"_s, u"p1"_s, u"r1"_s, u"lab result (1).pdf"_s),
        u"c1/p1/r1_lab_result__1_.pdf"_s);
}

TEST(LabReportService, ContentTypeFollowsTheExtension)
{
    EXPECT_EQ(LabReportService::contentTypeFor(u"scan.pdf"_s), u"application/pdf"_s);
    // The case of the extension does not matter. An unknown or missing extension falls back to the
    // general binary type.
    EXPECT_EQ(LabReportService::contentTypeFor(u"photo.JPG"_s), u"image/jpeg"_s);
    EXPECT_EQ(LabReportService::contentTypeFor(u"notes.zzq"_s), u"application/octet-stream"_s);
    EXPECT_EQ(LabReportService::contentTypeFor(u"no-extension"_s), u"application/octet-stream"_s);
}

// Sends no credentials, so the content can only arrive if the address itself grants access.
QByteArray fetchWithoutHeaders(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The deletion waits for an event loop, and none runs again before the return, so the reply
    // can still be read below.
    reply->deleteLater();
    // The streamed message is evaluated only on failure, so on success the body is still there for
    // the return statement.
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
        << reply->readAll().data();
    return reply->readAll();
}

TEST(LabReportService, StoredFileIsReadBackThroughItsSignedAddress)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    const test::TestAccount account = test::signUpOn(client, u"Hina Raza"_s, u"Lab Clinic"_s);
    const LabReportService service(client);
    // Random ids give a path that no earlier run has used, so the first upload really creates the
    // object.
    const QString reportId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString patientId = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QList<HttpRequest> requests;
    QObject::connect(&client, &SupabaseClient::requestStarted,
        [&](const HttpRequest &request) { requests.append(request); });
    const QString path = await(
        service.uploadFile("%PDF-1.4 first", account.clinicId, u"lab result (1).pdf"_s, reportId, patientId));
    EXPECT_EQ(path, account.clinicId + u'/' + patientId + u'/' + reportId + u"_lab_result__1_.pdf"_s);
    // The upload is a single request. Its multipart body carries the file's type, taken from
    // ".pdf", and a separate form field with the cache time.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().body.contains("Content-Type: application/pdf"));
    EXPECT_TRUE(requests.first().body.contains("name=\"cacheControl\"\r\n\r\n3600\r\n"));

    // A second upload to the same path replaces the object.
    await(service.uploadFile(
        "%PDF-1.4 second", account.clinicId, u"lab result (1).pdf"_s, reportId, patientId));

    const QUrl address = await(service.getSignedUrl(path, account.clinicId));
    EXPECT_TRUE(address.toString().startsWith(standIn->url + u"/storage/v1/object/sign/lab-reports/"_s))
        << address.toString().toStdString();
    // Getting the second content shows that the signed address leads to the replaced object.
    EXPECT_EQ(fetchWithoutHeaders(address), "%PDF-1.4 second");
}

TEST(LabReportService, SignedAddressOfAMissingObjectFails)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    const test::TestAccount account = test::signUpOn(client, u"Omar"_s, u"Missing Clinic"_s);
    // The path has the right shape and the account's own clinic, so it is not refused for its
    // form; the error comes from the object not being there.
    EXPECT_THROW(
        await(LabReportService(client).getSignedUrl(account.clinicId + u"/p/none.pdf"_s, account.clinicId)),
        AppException);
}

} // namespace
} // namespace tovira
