#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using tovira::AppException;
using tovira::BackendFailure;
using Net = tovira::BackendFailure::NetworkKind;

namespace {

const QString config = u"Supabase configuration is missing or invalid. Restart the app with a valid "
                       u"SUPABASE_URL and SUPABASE_ANON_KEY."_s;
const QString badLogin = u"Incorrect email or password."_s;
const QString offline = u"Unable to connect. Please check your internet connection."_s;
const QString unconfirmed = u"Please confirm your email before logging in."_s;
const QString duplicatePrescription = u"This visit already has a prescription."_s;
const QString emptyInvoice = u"An invoice must have at least one item."_s;
const QString badInvite = u"That invite code is invalid. Check it with your clinic admin."_s;
const QString noClinicName = u"Enter a clinic name to create a new clinic."_s;
const QString noAccess = u"You don't have access to this record."_s;
const QString fallback = u"Something went wrong. Please try again."_s;
const QString deactivated = u"Your account has been deactivated. Contact admin."_s;

AppException text(const char *what)
{
    return AppException::fromSupabase(std::runtime_error(what));
}

template<typename E>
AppException thrown(E value)
{
    try {
        throw value;
    } catch (...) {
        return AppException::fromSupabase(std::current_exception());
    }
}

TEST(AppException, FromSupabaseMapsFailuresToFixedSentences)
{
    struct Case
    {
        const char *name;
        std::function<AppException()> map;
        QString message;
        std::optional<QString> code;
    };
    const Case cases[] = {
        { "rest rls",
            [] {
                return AppException::fromSupabase(BackendFailure::rest(
                    u"new row violates row-level security policy for table \"patients\""_s, u"42501"_s, 403));
            },
            noAccess, std::nullopt },
        { "rest rls upper case",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::rest(u"NEW ROW VIOLATES ROW-LEVEL SECURITY"_s));
            },
            noAccess, std::nullopt },
        { "rest duplicate keeps code",
            [] {
                return AppException::fromSupabase(BackendFailure::rest(
                    u"duplicate key value violates unique constraint \"visits_pkey\""_s, u"23505"_s, 409));
            },
            fallback, u"23505"_s },
        { "rest json message",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::rest(u"{\"message\":\"Invalid invite code\"}"_s, u"P0001"_s));
            },
            badInvite, std::nullopt },
        { "rest raise",
            [] { return AppException::fromSupabase(BackendFailure::rest(u"Clinic name is required"_s)); },
            noClinicName, std::nullopt },
        { "rest missing key",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::rest(u"No API key found in request"_s, u"PGRST301"_s, 401));
            },
            config, std::nullopt },
        { "auth capitals",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::auth(u"INVALID LOGIN CREDENTIALS"_s, u"invalid_credentials"_s, 400));
            },
            badLogin, std::nullopt },
        { "auth unmatched drops its code",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::auth(u"User is banned"_s, u"user_banned"_s, 400));
            },
            fallback, std::nullopt },
        { "auth oauth body",
            [] {
                return AppException::fromSupabase(BackendFailure::auth(
                    u"{\"error\":\"invalid_grant\",\"error_description\":\"Invalid login credentials\"}"_s));
            },
            badLogin, std::nullopt },
        { "storage rls",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::storage(u"new row violates row-level security policy"_s, u"403"_s, 400));
            },
            noAccess, std::nullopt },
        { "storage unmatched drops its code",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::storage(u"The resource already exists"_s, u"409"_s, 400));
            },
            fallback, std::nullopt },
        // Qt's own wording holds none of the phrases; the kind decides.
        { "host not found",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::network(Net::HostNotFound, u"Host supabase.localhost not found"_s));
            },
            offline, std::nullopt },
        { "refused",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::network(Net::ConnectionRefused, u"Connection refused"_s));
            },
            offline, std::nullopt },
        { "timeout",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::network(Net::Timeout, u"Operation canceled"_s));
            },
            offline, std::nullopt },
        { "tls",
            [] {
                return AppException::fromSupabase(
                    BackendFailure::network(Net::Tls, u"SSL handshake failed"_s));
            },
            offline, std::nullopt },
        { "other network",
            [] {
                return AppException::fromSupabase(BackendFailure::network(
                    Net::Other, u"Remote host closed the connection with an API key"_s));
            },
            offline, std::nullopt },
        { "json msg with spaces", [] { return text("   {\"msg\": \"Email not confirmed\"}"); }, unconfirmed,
            std::nullopt },
        { "message wins over msg",
            [] { return text("{\"message\":\"Odd\",\"msg\":\"Email not confirmed\"}"); }, fallback,
            std::nullopt },
        { "non-text msg inspects whole text",
            [] { return text("{\"message\":null,\"msg\":5,\"hint\":\"invalid login credentials\"}"); },
            badLogin, std::nullopt },
        { "object candidate inspects whole text",
            [] { return text("{\"message\":{\"detail\":\"network\"}}"); }, offline, std::nullopt },
        { "non-text msg, no phrase", [] { return text("{\"message\":null,\"msg\":42}"); }, fallback,
            std::nullopt },
        { "array text unchanged", [] { return text("[\"permission denied\"]"); }, noAccess, std::nullopt },
        { "broken json unchanged", [] { return text("{ not json, permission denied"); }, noAccess,
            std::nullopt },
        { "earlier row wins", [] { return text("Invalid login credentials (network)"); }, badLogin,
            std::nullopt },
        { "api key anywhere", [] { return text("Invalid API key: permission denied"); }, config,
            std::nullopt },
        { "socket text", [] { return text("SocketException: Connection reset by peer"); }, offline,
            std::nullopt },
        { "fetch text", [] { return text("Failed to fetch"); }, offline, std::nullopt },
        { "empty text", [] { return text(""); }, fallback, std::nullopt },
        { "app exception kept",
            [] {
                return AppException::fromSupabase(AppException(u"This visit already has a prescription."_s));
            },
            duplicatePrescription, std::nullopt },
        { "app exception kept 2",
            [] {
                return AppException::fromSupabase(AppException(u"An invoice must have at least one item."_s));
            },
            emptyInvoice, std::nullopt },
        { "app exception unmatched",
            [] {
                return AppException::fromSupabase(
                    AppException(u"Login failed. Please try again."_s, u"23505"_s));
            },
            fallback, std::nullopt },
        // The schema's refusals of a switched-off account, before the general "permission denied".
        { "deactivated record write",
            [] {
                return AppException::fromSupabase(BackendFailure::rest(
                    u"permission denied: no clinic for this account"_s, u"42501"_s, 403));
            },
            deactivated, std::nullopt },
        { "deactivated profile write",
            [] {
                return AppException::fromSupabase(BackendFailure::rest(
                    u"permission denied: this account cannot make changes"_s, u"42501"_s, 403));
            },
            deactivated, std::nullopt },
        { "other permission denied",
            [] {
                return AppException::fromSupabase(BackendFailure::rest(
                    u"permission denied: only a clinic admin changes roles and access"_s, u"42501"_s, 403));
            },
            noAccess, std::nullopt },
        // A sentence of the mapping, mapped again (a remote service's failure recorded by sync),
        // keeps what it says.
        { "mapped network failure mapped again",
            [] {
                return thrown(AppException::fromSupabase(
                    BackendFailure::network(Net::ConnectionRefused, u"Connection refused"_s)));
            },
            offline, std::nullopt },
        { "mapped refusal mapped again", [] { return AppException::fromSupabase(AppException(noAccess)); },
            noAccess, std::nullopt },
        { "mapped deactivation mapped again",
            [] { return AppException::fromSupabase(AppException(deactivated)); }, deactivated, std::nullopt },
        { "mapped configuration mapped again",
            [] { return AppException::fromSupabase(AppException(config)); }, config, std::nullopt },
        { "mapped fallback drops its code",
            [] { return AppException::fromSupabase(AppException(fallback, u"23505"_s)); }, fallback,
            std::nullopt },
        { "thrown rest keeps code",
            [] { return thrown(BackendFailure::rest(u"duplicate key"_s, u"23505"_s)); }, fallback,
            u"23505"_s },
        { "thrown text", [] { return thrown(u"Failed host lookup: 'x'"_s); }, offline, std::nullopt },
        { "thrown int", [] { return thrown(7); }, fallback, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AppException mapped = c.map();
        EXPECT_EQ(mapped.message(), c.message);
        EXPECT_EQ(mapped.code(), c.code);
    }
}

TEST(AppException, ConnectionFailuresAreTheFailuresThatGotNoAnswer)
{
    EXPECT_TRUE(
        AppException::fromSupabase(BackendFailure::network(Net::Timeout, u"x"_s)).isConnectionFailure());
    EXPECT_TRUE(AppException::fromSupabase(std::runtime_error("Connection refused")).isConnectionFailure());
    EXPECT_TRUE(AppException::fromSupabase(AppException(offline)).isConnectionFailure());
    EXPECT_FALSE(
        AppException::fromSupabase(BackendFailure::rest(u"boom"_s, u"XX000"_s, 500)).isConnectionFailure());
    EXPECT_FALSE(
        AppException::fromSupabase(BackendFailure::rest(u"permission denied: no clinic for this account"_s))
            .isConnectionFailure());
    EXPECT_EQ(AppException::unableToConnectMessage(), offline);
    EXPECT_EQ(AppException::deactivatedMessage(), deactivated);
}

TEST(AppException, TextFormIsTheMessageAlone)
{
    const AppException e(u"Medicine not found."_s, u"PGRST116"_s);
    EXPECT_EQ(e.toString(), u"Medicine not found."_s);
    EXPECT_STREQ(e.what(), "Medicine not found.");
    EXPECT_EQ(e.code(), u"PGRST116"_s);
    EXPECT_EQ(AppException(u"x"_s).code(), std::nullopt);
}

} // namespace
