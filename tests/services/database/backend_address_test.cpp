/*
 * Checks two limits on what the app sends to its backend. The first is which backend addresses the
 * configuration accepts. The second is which storage paths the lab report service will ask for,
 * tested against a loopback server that records its requests, so that a refusal can be shown to
 * happen before anything is sent.
 */
#include "core/errors/app_exception.h"
#include "platform/supabase/await_task.h"
#include "platform/supabase/loopback_server.h"
#include "services/database/lab_report_service.h"
#include "services/database/supabase_service.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

TEST(BackendAddress, OnlyHttpsOrThisMachineAndTheBackendsOwnDomainPass)
{
    struct Case
    {
        QString url;
        bool accepted;
    };
    // Plain http passes only in the rows whose host ends in "localhost"; with an outside host it
    // is refused, as are ftp, file and wss. Even a single trailing dot after "supabase.co" is
    // enough for a refusal.
    const std::vector<Case> cases {
        { u"https://abc.supabase.co"_s, true },
        { u"https://supabase.myclinic-supabase.pk"_s, true },
        { u"http://supabase.localhost:54321"_s, true },
        { u"http://abc.supabase.localhost"_s, true },
        { u"http://supabase.example.com"_s, false },
        { u"ftp://supabase.example.com"_s, false },
        { u"file://supabase.example.com/x"_s, false },
        { u"wss://abc.supabase.co"_s, false },
        // The name is in a label its owner picked, under a domain that is not the backend's.
        { u"https://supabase.co.evil.net"_s, false },
        { u"https://abc.supabase.co.evil.net"_s, false },
        { u"https://abc.supabase.co."_s, false },
        // Loopback by name only: an outside host that calls itself "localhost" in a label.
        { u"http://supabase.localhost.evil.net"_s, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        try {
            // Returning normally means accepted and SupabaseConfigError means refused, so each row
            // checks its flag on one of two paths. An exception of another type is not caught here
            // and fails the test.
            SupabaseService::validateConfig(c.url, u"key"_s);
            EXPECT_TRUE(c.accepted) << "accepted";
        } catch (const SupabaseConfigError &error) {
            EXPECT_FALSE(c.accepted) << error.message().toStdString();
            EXPECT_EQ(error.message(),
                u"Invalid Supabase URL: "_s + c.url
                    + u". Use your project URL from Supabase Settings > API."_s);
        }
    }
}

TEST(BackendAddress, ALabFileOutsideTheClinicsFolderIsNeverAskedFor)
{
    test::LoopbackServer backend;
    SupabaseClient client(test::LoopbackServer::optionsFor(backend.url()));
    const LabReportService service(client);
    const QString clinic = u"c-1"_s;

    // An accepted path has exactly three segments, clinic, patient and file, and begins with the
    // caller's clinic. These rows break that with another clinic, a ".." segment, four segments,
    // two segments or a backslash.
    for (const QString &path : { u"../../x"_s, u"c-2/p/r_a.pdf"_s, u"c-1/../c-2/p/r_a.pdf"_s,
             u"c-1/p/q/r_a.pdf"_s, u"c-1/r_a.pdf"_s, u"c-1/p/.."_s, u"c-1/p\\r_a.pdf"_s }) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(test::await(service.getSignedUrl(path, clinic)), AppException);
    }
    struct Upload
    {
        QString patientId;
        QString reportId;
    };
    // Here the path is built from the ids, so each row has one bad id: dots, a slash or an empty
    // string. The clinic and the file name stay valid, which leaves the id as the cause.
    for (const Upload &u : { Upload { u"../.."_s, u"r"_s }, Upload { u".."_s, u"r"_s },
             Upload { u"p/q"_s, u"r"_s }, Upload { u""_s, u"r"_s }, Upload { u"p"_s, u"../x"_s } }) {
        SCOPED_TRACE(QString(u.patientId + u" " + u.reportId).toStdString());
        EXPECT_THROW(test::await(service.uploadFile("%PDF", clinic, u"a.pdf"_s, u.reportId, u.patientId)),
            AppException);
    }
    // The exceptions alone would not show where the refusal happened; the empty list shows that no
    // request reached the server.
    EXPECT_TRUE(backend.requests.isEmpty()) << backend.requests.value(0).toStdString();

    // The signed address comes back relative to the storage API, so the service has to put the
    // backend's address and "/storage/v1" in front of it.
    backend.answer = test::LoopbackServer::jsonAnswer(R"({"signedURL":"/object/sign/x?t"})");
    const QUrl address = test::await(service.getSignedUrl(u"c-1/p/r_a.pdf"_s, clinic));
    EXPECT_TRUE(address.toString().endsWith(u"/storage/v1/object/sign/x?t"_s))
        << address.toString().toStdString();
    // The refused calls above sent nothing, so this one valid call accounts for the whole list.
    ASSERT_EQ(backend.requests.size(), 1);
    EXPECT_TRUE(
        backend.requests.first().startsWith("POST /storage/v1/object/sign/lab-reports/c-1/p/r_a.pdf "));
}

} // namespace
} // namespace tovira
