/*
 * Checks how a failed backend answer becomes a typed error, with no network involved: HttpResponse
 * values are filled in by hand and passed to failureFromResponse, which takes the kind from the
 * service and reads message, code and details out of the body. One test carries the result on into
 * AppException::fromSupabase to see that the code survives the second conversion. Transport errors
 * take a separate path through networkKindOf.
 */
#include "core/errors/app_exception.h"
#include "platform/supabase/backend_errors.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

struct ErrorCase
{
    const char *name;
    BackendService service;
    int status;
    QByteArray body;
    BackendFailure::Kind kind;
    QString message;
    // An empty optional means that no such value was found in the body, which is not the same as a
    // value that is an empty string.
    std::optional<QString> code;
    std::optional<QString> details;
};

TEST(BackendErrors, ReadsEachServiceBodyShape)
{
    // The same fact sits under different keys: the message under message, msg or
    // error_description, the code under code, error_code or error. In the legacy auth body code is
    // the number 400, so error_code supplies the code. In the storage body statusCode 409 becomes
    // the code and error the details, while httpStatus stays 400. A body that is not JSON is
    // itself the message, and an empty one gives a sentence built from the status.
    const std::vector<ErrorCase> cases {
        { "auth versioned", BackendService::Auth, 400,
            R"({"code":"invalid_credentials","message":"Invalid login credentials"})",
            BackendFailure::Kind::Auth, u"Invalid login credentials"_s, u"invalid_credentials"_s,
            std::nullopt },
        { "auth legacy", BackendService::Auth, 400,
            R"({"code":400,"error_code":"email_not_confirmed","msg":"Email not confirmed"})",
            BackendFailure::Kind::Auth, u"Email not confirmed"_s, u"email_not_confirmed"_s, std::nullopt },
        { "auth oauth", BackendService::Auth, 400,
            R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"})",
            BackendFailure::Kind::Auth, u"Invalid Refresh Token: Already Used"_s, u"invalid_grant"_s,
            std::nullopt },
        { "rest unique violation", BackendService::Rest, 409,
            R"({"code":"23505","message":"duplicate key value violates unique constraint \"prescriptions_visit_id_key\"","details":"Key (visit_id)=(v1) already exists.","hint":null})",
            BackendFailure::Kind::Rest,
            u"duplicate key value violates unique constraint \"prescriptions_visit_id_key\""_s, u"23505"_s,
            u"Key (visit_id)=(v1) already exists."_s },
        { "gateway without key", BackendService::Rest, 401, R"({"message":"No API key found in request"})",
            BackendFailure::Kind::Rest, u"No API key found in request"_s, std::nullopt, std::nullopt },
        { "storage duplicate", BackendService::Storage, 400,
            R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})",
            BackendFailure::Kind::Storage, u"The resource already exists"_s, u"409"_s, u"Duplicate"_s },
        { "body not json", BackendService::Rest, 502, "Bad Gateway", BackendFailure::Kind::Rest,
            u"Bad Gateway"_s, std::nullopt, std::nullopt },
        { "empty body", BackendService::Auth, 500, "", BackendFailure::Kind::Auth,
            u"The server answered with HTTP status 500."_s, std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse response;
        response.status = c.status;
        response.body = c.body;
        const BackendFailure failure = failureFromResponse(c.service, response);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.message, c.message);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.details, c.details);
        EXPECT_EQ(failure.httpStatus, c.status);
        EXPECT_STREQ(failure.what(), c.message.toUtf8().constData());
    }
}

TEST(BackendErrors, UnmatchedTableFailureKeepsItsCodeForUsers)
{
    HttpResponse response;
    response.status = 409;
    response.body = R"({"code":"23505","message":"duplicate key value violates unique constraint \"x\""})";
    // The body is first read as a Rest failure with code 23505; the conversion must carry that
    // code over rather than drop it.
    const AppException error
        = AppException::fromSupabase(failureFromResponse(BackendService::Rest, response));
    EXPECT_EQ(error.code(), u"23505"_s);
}

TEST(BackendErrors, MapsQtNetworkErrorsToKinds)
{
    using K = BackendFailure::NetworkKind;
    EXPECT_EQ(networkKindOf(QNetworkReply::HostNotFoundError), K::HostNotFound);
    EXPECT_EQ(networkKindOf(QNetworkReply::ConnectionRefusedError), K::ConnectionRefused);
    EXPECT_EQ(networkKindOf(QNetworkReply::TimeoutError), K::Timeout);
    EXPECT_EQ(networkKindOf(QNetworkReply::SslHandshakeFailedError), K::Tls);
    // An error with no kind of its own falls to Other.
    EXPECT_EQ(networkKindOf(QNetworkReply::RemoteHostClosedError), K::Other);
}

} // namespace
} // namespace tovira
