/*
 * Checks how failures of many kinds are turned into a small set of fixed sentences for the user.
 * Backend failures, ordinary exceptions, already mapped exceptions and caught exception pointers
 * all go through fromSupabase, and tables pair each input with the sentence and the code that must
 * come out. Further tests cover telling connection failures from answered ones, and the text form
 * of the exception. The precedence between phrases is part of the contract, so several inputs
 * contain two of them on purpose.
 */
#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using tovira::AppException;
using tovira::BackendFailure;
using Net = tovira::BackendFailure::NetworkKind;

namespace {

// The expected sentences are written out here instead of being taken from the class, so a change
// of wording there fails these tests until both sides agree.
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

/// The mapped sentence and code of one failure, named for the trace.
void expectMapped(const char *name, const AppException &mapped, const QString &message,
    const std::optional<QString> &code = std::nullopt)
{
    // The tables share these two expectations, so the name is what identifies the failing row.
    SCOPED_TRACE(name);
    EXPECT_EQ(mapped.message(), message);
    // Leaving out the code asserts that there is none; an absent code and an empty string count as
    // different.
    EXPECT_EQ(mapped.code(), code);
}

TEST(AppException, FromSupabaseMapsFailuresToFixedSentences)
{
    struct FailureCase
    {
        const char *name;
        BackendFailure failure;
        QString message;
        std::optional<QString> code;
    };
    // A failure that matches a known phrase loses its code, whatever its source. An unmatched one
    // falls back to the general sentence, and there the source matters: REST keeps its code, such
    // as 23505, while auth and storage drop theirs. Phrases match in any letter case, and also
    // inside a JSON body. The order of rules shows in 42501: the two switched-off account texts
    // give the deactivation sentence, while another "permission denied" with the same code means
    // no access.
    const FailureCase failures[] = {
        { "rest rls",
            BackendFailure::rest(
                u"new row violates row-level security policy for table \"patients\""_s, u"42501"_s, 403),
            noAccess, std::nullopt },
        { "rest rls upper case", BackendFailure::rest(u"NEW ROW VIOLATES ROW-LEVEL SECURITY"_s), noAccess,
            std::nullopt },
        { "rest duplicate keeps code",
            BackendFailure::rest(
                u"duplicate key value violates unique constraint \"visits_pkey\""_s, u"23505"_s, 409),
            fallback, u"23505"_s },
        { "rest json message", BackendFailure::rest(u"{\"message\":\"Invalid invite code\"}"_s, u"P0001"_s),
            badInvite, std::nullopt },
        { "rest raise", BackendFailure::rest(u"Clinic name is required"_s), noClinicName, std::nullopt },
        { "rest missing key", BackendFailure::rest(u"No API key found in request"_s, u"PGRST301"_s, 401),
            config, std::nullopt },
        { "auth capitals",
            BackendFailure::auth(u"INVALID LOGIN CREDENTIALS"_s, u"invalid_credentials"_s, 400), badLogin,
            std::nullopt },
        { "auth unmatched drops its code", BackendFailure::auth(u"User is banned"_s, u"user_banned"_s, 400),
            fallback, std::nullopt },
        { "auth oauth body",
            BackendFailure::auth(
                u"{\"error\":\"invalid_grant\",\"error_description\":\"Invalid login credentials\"}"_s),
            badLogin, std::nullopt },
        { "storage rls",
            BackendFailure::storage(u"new row violates row-level security policy"_s, u"403"_s, 400), noAccess,
            std::nullopt },
        { "storage unmatched drops its code",
            BackendFailure::storage(u"The resource already exists"_s, u"409"_s, 400), fallback,
            std::nullopt },
        // Qt's own wording holds none of the phrases; the kind decides.
        { "host not found",
            BackendFailure::network(Net::HostNotFound, u"Host supabase.localhost not found"_s), offline,
            std::nullopt },
        { "refused", BackendFailure::network(Net::ConnectionRefused, u"Connection refused"_s), offline,
            std::nullopt },
        { "timeout", BackendFailure::network(Net::Timeout, u"Operation canceled"_s), offline, std::nullopt },
        { "tls", BackendFailure::network(Net::Tls, u"SSL handshake failed"_s), offline, std::nullopt },
        { "other network",
            BackendFailure::network(Net::Other, u"Remote host closed the connection with an API key"_s),
            offline, std::nullopt },
        // The schema's refusals of a switched-off account, before the general "permission denied".
        { "deactivated record write",
            BackendFailure::rest(u"permission denied: no clinic for this account"_s, u"42501"_s, 403),
            deactivated, std::nullopt },
        { "deactivated profile write",
            BackendFailure::rest(u"permission denied: this account cannot make changes"_s, u"42501"_s, 403),
            deactivated, std::nullopt },
        { "other permission denied",
            BackendFailure::rest(
                u"permission denied: only a clinic admin changes roles and access"_s, u"42501"_s, 403),
            noAccess, std::nullopt },
    };
    for (const auto &c : failures)
        expectMapped(c.name, AppException::fromSupabase(c.failure), c.message, c.code);

    // Any other exception's text.
    const std::pair<const char *, QString> texts[] = {
        { "   {\"msg\": \"Email not confirmed\"}", unconfirmed },
        { "{\"message\":\"Odd\",\"msg\":\"Email not confirmed\"}", fallback },
        { "{\"message\":null,\"msg\":5,\"hint\":\"invalid login credentials\"}", badLogin },
        { "{\"message\":{\"detail\":\"network\"}}", offline },
        { "{\"message\":null,\"msg\":42}", fallback },
        { "[\"permission denied\"]", noAccess },
        { "{ not json, permission denied", noAccess },
        { "Invalid login credentials (network)", badLogin },
        { "Invalid API key: permission denied", config },
        { "SocketException: Connection reset by peer", offline },
        { "Failed to fetch", offline },
        { "", fallback },
    };
    // JSON text is opened up first, even after leading spaces. A string in "message" wins, so
    // "Odd" gives the fallback although "msg" would match; null and numbers are passed over, down
    // to "hint"; an object is searched for phrases, so its "network" means offline. Arrays and
    // broken JSON still match on the words they contain. Where two phrases meet, bad login beats
    // network and a bad API key beats permission denied.
    for (const auto &[text, message] : texts)
        expectMapped(text, AppException::fromSupabase(std::runtime_error(text)), message);

    // An AppException keeps a sentence of the mapping (a remote service's failure recorded by
    // sync, mapped again) and drops its code.
    const std::pair<AppException, QString> given[] = {
        { AppException(duplicatePrescription), duplicatePrescription },
        { AppException(emptyInvoice), emptyInvoice },
        { AppException(u"Login failed. Please try again."_s, u"23505"_s), fallback },
        { AppException(noAccess), noAccess },
        { AppException(deactivated), deactivated },
        { AppException(config), config },
        { AppException(fallback, u"23505"_s), fallback },
    };
    // "Login failed. Please try again." is not one of the mapped sentences, so it becomes the
    // fallback. Code 23505 is dropped in both rows that carry it, unlike the same code on a REST
    // failure. The temporary behind qPrintable lives until the call ends, which is long enough for
    // the trace.
    for (const auto &[exception, message] : given)
        expectMapped(qPrintable(exception.message()), AppException::fromSupabase(exception), message);

    // What was thrown, caught as it is.
    struct ThrownCase
    {
        const char *name;
        // An exception pointer keeps the type of what was thrown, so one table can hold
        // exceptions, a string and an int without a try block for each.
        std::exception_ptr thrown;
        QString message;
        std::optional<QString> code;
    };
    // The first row maps a failure twice and must get the same sentence again. The last two throw
    // values that do not derive from std::exception: the text is still searched for phrases, so a
    // failed host lookup means offline, while the number 7 holds no text and gives the fallback.
    const ThrownCase thrown[] = {
        { "mapped network failure mapped again",
            std::make_exception_ptr(AppException::fromSupabase(
                BackendFailure::network(Net::ConnectionRefused, u"Connection refused"_s))),
            offline, std::nullopt },
        { "thrown rest keeps code",
            std::make_exception_ptr(BackendFailure::rest(u"duplicate key"_s, u"23505"_s)), fallback,
            u"23505"_s },
        { "thrown text", std::make_exception_ptr(u"Failed host lookup: 'x'"_s), offline, std::nullopt },
        { "thrown int", std::make_exception_ptr(7), fallback, std::nullopt },
    };
    for (const auto &c : thrown)
        expectMapped(c.name, AppException::fromSupabase(c.thrown), c.message, c.code);
}

TEST(AppException, ConnectionFailuresAreTheFailuresThatGotNoAnswer)
{
    // Three routes lead to the same verdict: a network failure by its kind, a plain exception by
    // its text, and an exception that already holds the offline sentence.
    EXPECT_TRUE(
        AppException::fromSupabase(BackendFailure::network(Net::Timeout, u"x"_s)).isConnectionFailure());
    EXPECT_TRUE(AppException::fromSupabase(std::runtime_error("Connection refused")).isConnectionFailure());
    EXPECT_TRUE(AppException::fromSupabase(AppException(offline)).isConnectionFailure());
    // A 500 is still an answer from the server, so it does not count as a connection failure even
    // though the user sees the general sentence.
    EXPECT_FALSE(
        AppException::fromSupabase(BackendFailure::rest(u"boom"_s, u"XX000"_s, 500)).isConnectionFailure());
    EXPECT_FALSE(
        AppException::fromSupabase(BackendFailure::rest(u"permission denied: no clinic for this account"_s))
            .isConnectionFailure());
    // Ties the sentences the class hands out to other code to the copies used in the tables above.
    EXPECT_EQ(AppException::unableToConnectMessage(), offline);
    EXPECT_EQ(AppException::deactivatedMessage(), deactivated);
}

TEST(AppException, TextFormIsTheMessageAlone)
{
    // Built directly, the exception keeps any sentence and code as given; replacing unknown
    // sentences is the work of fromSupabase. The code is available through its accessor but stays
    // out of both text forms.
    const AppException e(u"Medicine not found."_s, u"PGRST116"_s);
    EXPECT_EQ(e.toString(), u"Medicine not found."_s);
    EXPECT_STREQ(e.what(), "Medicine not found.");
    EXPECT_EQ(e.code(), u"PGRST116"_s);
    EXPECT_EQ(AppException(u"x"_s).code(), std::nullopt);
}

} // namespace
