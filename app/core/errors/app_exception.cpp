/*
 * Turns a failure of whatever type into an AppException with a fixed sentence. The fromSupabase
 * overloads obtain a text, unwrap it when it is JSON and pass it to _fromText, which tries the
 * table's own sentences, then its phrases, then the fallback. Network failures skip the text and
 * are mapped by kind. They may set _answerMissing, which survives a second mapping.
 */
#include "core/errors/app_exception.h"

#include "core/errors/backend_failure.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

struct PhraseRow
{
    // Must be written in lower case, since _fromText searches a lower-cased text for them.
    std::vector<QStringView> phrases;
    QStringView message;
};

constexpr QStringView unableToConnect = u"Unable to connect. Please check your internet connection.";
constexpr QStringView fallbackMessage = u"Something went wrong. Please try again.";
constexpr QStringView accountDeactivated = u"Your account has been deactivated. Contact admin.";
constexpr QStringView changeUnanswered = u"The server did not answer: the change may not have reached it. "
                                         u"This screen shows what is stored once the server answers.";

// Walked in order; the first row with a phrase contained in the lower-cased text wins.
const std::array<PhraseRow, 10> &phraseTable()
{
    // Row order decides a text that holds phrases of several rows: "Network error: missing API
    // key" gives the configuration sentence, because that row comes before the connection one.
    static const std::array<PhraseRow, 10> table { {
        { { u"no api key found in request", u"missing api key", u"api key" },
            u"Supabase configuration is missing or invalid. Restart the app with a valid SUPABASE_URL and "
            u"SUPABASE_ANON_KEY." },
        { { u"invalid login credentials" }, u"Incorrect email or password." },
        { { u"network", u"socketexception", u"clientexception", u"failed host lookup",
              u"no address associated", u"connection refused", u"connection reset", u"connection closed",
              u"connection timed out", u"failed to fetch", u"timeoutexception", u"handshakeexception" },
            unableToConnect },
        { { u"email not confirmed" }, u"Please confirm your email before logging in." },
        { { u"already has a prescription" }, u"This visit already has a prescription." },
        { { u"invoice must have at least one item" }, u"An invoice must have at least one item." },
        { { u"invalid invite code" }, u"That invite code is invalid. Check it with your clinic admin." },
        { { u"clinic name is required" }, u"Enter a clinic name to create a new clinic." },
        // The schema's refusals of a switched-off account's writes (its records and its own
        // profile), ahead of the general "permission denied".
        { { u"no clinic for this account", u"this account cannot make changes" }, accountDeactivated },
        { { u"row-level security", u"permission denied" }, u"You don't have access to this record." },
    } };
    return table;
}

// A text that is a JSON object carries its message under "message", "msg" or
// "error_description"; anything else is inspected as it stands.
QString unwrapJsonMessage(const QString &source)
{
    const QString trimmed = source.trimmed();
    if (!trimmed.startsWith(u'{'))
        return source;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    // A text that only looks like JSON, such as "{broken", is kept whole so its phrases can still
    // be found.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return source;
    const QJsonObject object = document.object();
    for (const auto &key : { u"message"_s, u"msg"_s, u"error_description"_s }) {
        // The first key that is present and not null decides. With {"message": null, "msg": "x"}
        // the result is "x"; with {"message": 5, "msg": "x"} the search stops at the number and
        // gives the whole source.
        const QJsonValue candidate = object.value(key);
        if (candidate.isUndefined() || candidate.isNull())
            continue;
        return candidate.isString() ? candidate.toString() : source;
    }
    return source;
}

} // namespace

// _what is built from the member _message, not from the parameter, which has already been moved
// from. This relies on _message being declared before _what.
AppException::AppException(QString message, std::optional<QString> code)
    : _message(std::move(message))
    , _code(std::move(code))
    , _what(_message.toStdString())
{
}

// Kinds other than Auth and Rest reach their text through what(), which BackendFailure fills from
// its message on construction.
QString AppException::_extractMessage(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const BackendFailure *>(&error); failure
        && (failure->kind == BackendFailure::Kind::Auth || failure->kind == BackendFailure::Kind::Rest))
        return unwrapJsonMessage(failure->message);
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return unwrapJsonMessage(app->toString());
    return unwrapJsonMessage(QString::fromUtf8(error.what()));
}

// The code is kept only when nothing matched: an unknown text with code "23505" gives the fallback
// sentence and that code, while a matched phrase drops it.
AppException AppException::_fromText(const QString &text, std::optional<QString> fallbackCode)
{
    // A sentence the table already gave maps to itself: a message mapped twice (a remote
    // service's failure recorded by the sync engine) keeps what it says.
    for (const auto &row : phraseTable()) {
        // Needed because most sentences do not contain their own phrases: "Incorrect email or
        // password." would otherwise end as the fallback.
        if (text == row.message)
            return AppException(text);
    }
    const QString lower = text.toLower();
    for (const auto &row : phraseTable()) {
        for (const auto phrase : row.phrases) {
            if (lower.contains(phrase))
                return AppException(row.message.toString());
        }
    }
    return AppException(fallbackMessage.toString(), std::move(fallbackCode));
}

AppException AppException::fromSupabase(const std::exception &error)
{
    const auto *failure = dynamic_cast<const BackendFailure *>(&error);
    // Qt's wording for connection failures ("Host ... not found") holds none of the phrases.
    if (failure && failure->kind == BackendFailure::Kind::Network) {
        // Timeout and Other leave open whether the request arrived, so they set the flag; the
        // remaining kinds leave it false.
        AppException mapped(unableToConnect.toString());
        // No host, no connection, no secure channel: nothing was sent.
        mapped._answerMissing = failure->networkKind == BackendFailure::NetworkKind::Timeout
            || failure->networkKind == BackendFailure::NetworkKind::Other;
        return mapped;
    }
    // Mapping this one by its text would build a new exception with the flag cleared, so a copy is
    // returned instead.
    if (const auto *app = dynamic_cast<const AppException *>(&error); app && app->_answerMissing)
        return *app;
    // Only table and procedure failures pass their code on; auth and storage codes are dropped.
    std::optional<QString> code;
    if (failure && failure->kind == BackendFailure::Kind::Rest)
        code = failure->code;
    return _fromText(_extractMessage(error), std::move(code));
}

QString AppException::unableToConnectMessage()
{
    return unableToConnect.toString();
}

QString AppException::deactivatedMessage()
{
    return accountDeactivated.toString();
}

QString AppException::changeUnansweredMessage()
{
    return changeUnanswered.toString();
}

bool AppException::isConnectionFailure() const
{
    // Tests the sentence rather than a flag, so it also holds for failures recognised by a phrase
    // such as "connection refused" and for a sentence that was stored as text and mapped again.
    return _message == unableToConnect;
}

// A bare text has neither a code nor a network kind, so even "TimeoutException" gives the
// connection sentence with answerMissing() false.
AppException AppException::fromSupabase(const QString &thrownText)
{
    return _fromText(unwrapJsonMessage(thrownText), std::nullopt);
}

AppException AppException::fromSupabase(std::exception_ptr error)
{
    try {
        // Rethrowing a null pointer is undefined behaviour, so null skips to the fallback below,
        // as does a value of another type through the empty handler.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return fromSupabase(e);
    } catch (const QString &text) {
        return fromSupabase(text);
    } catch (...) {
    }
    return AppException(fallbackMessage.toString());
}

} // namespace tovira
