/*
 * Keeps the current sign-in session and performs the calls that create, refresh, change or end it.
 * A new or changed session goes through adoptSession, which writes the store before replacing the
 * one in memory, and dropSession clears memory before the store. Requests obtain their token from
 * accessTokenForRequest, which refreshes ahead of expiry, while a timer does the same in the
 * background; both meet in refreshSession, where concurrent callers share one flight. Since the
 * object may be destroyed during a suspension, the coroutines hold a QPointer to themselves and
 * test it before touching members again.
 */
#include "platform/supabase/supabase_auth.h"

#include "platform/supabase/backend_errors.h"
#include "platform/supabase/backend_log.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_client.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// The outcome of one refresh, shared by the caller that runs it and those that wait for it. Each
// holds its own shared pointer, so the result stays readable after _refresh is reset. Once done is
// true, either failure or session is set.
struct SupabaseAuth::RefreshFlight
{
    bool done = false;
    std::exception_ptr failure;
    std::optional<SupabaseSession> session;
};

namespace {

constexpr qint64 autoRefreshTickMs = 30'000;
// Larger than expiryMarginSeconds (90) by one 30 s tick: a token with 121 s left is passed over,
// and the next tick finds it at about 91 s, before a request would have to wait for the refresh.
constexpr qint64 autoRefreshAheadSeconds = 120;

QByteArray jsonText(const QString &text)
{
    // QJsonDocument writes only arrays and objects at the top level, so the text is wrapped in an
    // array and the brackets are cut off: a"b becomes ["a\"b"] and then "a\"b", quotes included.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QJsonObject parseObject(const HttpResponse &response)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    // Valid JSON that is not an object, such as an array, is refused as well, so callers can look
    // up keys directly.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw malformedAnswer(
            BackendService::Auth, u"The sign-in server sent an unreadable answer."_s, response.status);
    return document.object();
}

BackendFailure missingSession()
{
    return BackendFailure::auth(u"Auth session missing!"_s, u"session_missing"_s);
}

BackendFailure clientGone()
{
    return networkFailure(BackendFailure::NetworkKind::Other, u"The backend client was closed."_s);
}

// PKCE as the server expects it: a random hex verifier, the challenge its unpadded
// base64url SHA-256.
QByteArray makePkceVerifier()
{
    // 56 random bytes give 112 hex characters, within the 43 to 128 that PKCE allows for a
    // verifier.
    QByteArray bytes(56, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

QByteArray pkceChallenge(const QByteArray &verifier)
{
    // The hash is taken over the hex text, not the raw bytes, because that text is the verifier.
    // Its 32 bytes become 43 characters without padding.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool serverRejected(const BackendFailure &failure)
{
    // A rate limit is no verdict on the session.
    return failure.kind == BackendFailure::Kind::Auth && failure.httpStatus >= 400 && failure.httpStatus < 500
        && failure.httpStatus != 429;
}

} // namespace

SupabaseAuth::SupabaseAuth(SupabaseClient *client)
    : QObject(client)
    , _client(client)
{
    // The timer is only configured here; restoreSession and adoptSession start it once there is a
    // session, and dropSession stops it.
    _autoRefresh.setInterval(autoRefreshTickMs);
    connect(&_autoRefresh, &QTimer::timeout, this, [this] { autoRefreshTick(); });
}

qint64 SupabaseAuth::now() const
{
    const auto &clock = _client->options().nowSeconds;
    // Whole seconds since the epoch. A clock given in the options replaces the system time for all
    // expiry decisions in this class.
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

std::optional<SupabaseUser> SupabaseAuth::currentUser() const
{
    if (!_session)
        return std::nullopt;
    return _session->user;
}

namespace {

HttpRequest authRequest(SupabaseClient *client, const QByteArray &method, const QString &path,
    const QUrlQuery &query, const QString &bearer, QByteArray body = {})
{
    HttpRequest request;
    request.method = method;
    request.url = client->serviceUrl(u"/auth/v1"_s + path);
    request.url.setQuery(query);
    request.deadline = client->options().authTimeout;
    request.setHeader("apikey", client->options().anonKey.toUtf8());
    request.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setHeader("X-Supabase-Api-Version", "2024-01-01");
    // Null and empty differ here: a null body (GET /user) sends no Content-Type, while the empty
    // but non-null body of sign-out still does.
    if (!body.isNull()) {
        request.setHeader("Content-Type", "application/json;charset=UTF-8");
        request.body = std::move(body);
    }
    return request;
}

} // namespace

QCoro::Task<HttpResponse> SupabaseAuth::requestToken(QString grantType, QJsonObject body)
{
    // Goes straight to the transport with the anon key as bearer. Sending it through the client's
    // sendAuthorized would ask for an access token first and so lead back into the refresh this
    // call serves. The answer is returned unchecked; callers must test its status.
    HttpRequest request
        = authRequest(_client, "POST", u"/token"_s, QUrlQuery { { u"grant_type"_s, grantType } },
            _client->options().anonKey, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_return co_await _client->transport().send(std::move(request));
}

QCoro::Task<AuthResponse> SupabaseAuth::signInWithPassword(QString email, QString password)
{
    QPointer<SupabaseAuth> self(this);
    const QJsonObject body { { "email"_L1, email }, { "password"_L1, password } };
    const HttpResponse response = co_await requestToken(u"password"_s, body);
    if (!self)
        throw clientGone();
    if (response.status >= 400)
        throw failureFromResponse(BackendService::Auth, response);

    auto session = SupabaseSession::fromTokenAnswer(parseObject(response), now());
    if (!session)
        throw malformedAnswer(
            BackendService::Auth, u"The sign-in answer held no session."_s, response.status);
    // With Throw, a session that cannot be stored fails the sign-in and does not become current,
    // because adoptSession writes the store first.
    co_await adoptSession(*session, StoreFailure::Throw);
    co_return AuthResponse { session->user, session };
}

QCoro::Task<AuthResponse> SupabaseAuth::signUp(QString email, QString password, QByteArray metadataJson)
{
    // The metadata is pasted into the body as text below, so anything but a complete object would
    // corrupt the whole request.
    if (!QJsonDocument::fromJson(metadataJson).isObject())
        throw std::invalid_argument("sign-up metadata must be a JSON object");
    QPointer<SupabaseAuth> self(this);

    // The body is joined by hand because passing the metadata through QJsonObject would sort its
    // keys.
    QByteArray body = "{\"email\":" + jsonText(email) + ",\"password\":" + jsonText(password)
        + ",\"data\":" + metadataJson;
    if (_client->options().flow == AuthFlow::Pkce) {
        _pkceVerifier = makePkceVerifier();
        body += ",\"code_challenge\":\"" + pkceChallenge(_pkceVerifier)
            + "\",\"code_challenge_method\":\"s256\"";
    }
    body += '}';

    HttpRequest request = authRequest(_client, "POST", u"/signup"_s, {}, _client->options().anonKey, body);
    const HttpResponse response = co_await _client->transport().send(std::move(request));
    if (!self)
        throw clientGone();
    if (response.status >= 400)
        throw failureFromResponse(BackendService::Auth, response);

    const QJsonObject answer = parseObject(response);
    if (auto session = SupabaseSession::fromTokenAnswer(answer, now())) {
        co_await adoptSession(*session, StoreFailure::Throw);
        co_return AuthResponse { session->user, session };
    }
    // With e-mail confirmation on, the answer is the bare user and there is no session yet.
    const QJsonObject userObject = answer.contains("user"_L1) ? answer.value("user"_L1).toObject() : answer;
    co_return AuthResponse { SupabaseUser::fromJson(userObject), std::nullopt };
}

QCoro::Task<SupabaseUser> SupabaseAuth::userRequest(QByteArray method, QByteArray body)
{
    // Without this check accessTokenForRequest would hand out the anon key, which stands for no
    // user.
    if (!_session)
        throw missingSession();
    QPointer<SupabaseAuth> self(this);
    const QString token = co_await accessTokenForRequest();
    if (!self)
        throw clientGone();
    HttpRequest request = authRequest(_client, method, u"/user"_s, {}, token, std::move(body));
    const HttpResponse response = co_await _client->transport().send(std::move(request));
    if (!self)
        throw clientGone();
    if (response.status >= 400)
        throw failureFromResponse(BackendService::Auth, response);
    auto user = SupabaseUser::fromJson(parseObject(response));
    if (!user)
        throw malformedAnswer(
            BackendService::Auth, u"The server answered without a user."_s, response.status);
    co_return *user;
}

QCoro::Task<SupabaseUser> SupabaseAuth::updateUser(QByteArray attributesJson)
{
    if (!QJsonDocument::fromJson(attributesJson).isObject())
        throw std::invalid_argument("user attributes must be a JSON object");
    QPointer<SupabaseAuth> self(this);
    auto answer = userRequest("PUT", std::move(attributesJson));
    SupabaseUser user = co_await answer;
    if (!self)
        throw clientGone();
    // The session is read again after the request: it may have ended meanwhile, and then the user
    // is only returned. Copying the current one also keeps tokens that a refresh rotated during
    // the call.
    if (_session) {
        SupabaseSession updated = *_session;
        updated.user = user;
        // The server has already made the change, so a store failure is logged rather than
        // reported as a failed update.
        co_await adoptSession(std::move(updated), StoreFailure::Log);
    }
    co_return user;
}

QCoro::Task<SupabaseUser> SupabaseAuth::getUser()
{
    return userRequest("GET", {});
}

QCoro::Task<void> SupabaseAuth::signOut(SignOutScope scope)
{
    QPointer<SupabaseAuth> self(this);
    if (!_session) {
        if (auto *store = _client->options().sessionStore)
            co_await store->removePersistedSession();
        co_return;
    }
    // This may refresh first, so signing out with an expired token throws when the server cannot
    // be reached, and the session stays.
    const QString token = co_await accessTokenForRequest();
    if (!self)
        throw clientGone();
    if (!_session)
        co_return; // the refresh before it was refused, which already ended the session

    const QString scopeText = scope == SignOutScope::Global ? u"global"_s
        : scope == SignOutScope::Local                      ? u"local"_s
                                                            : u"others"_s;
    HttpRequest request = authRequest(
        _client, "POST", u"/logout"_s, QUrlQuery { { u"scope"_s, scopeText } }, token, QByteArray(""));
    const HttpResponse response = co_await _client->transport().send(std::move(request));
    if (!self)
        throw clientGone();
    // 401, 403 and 404 count as success because the server no longer knows the session. A 429 or
    // 500, by contrast, leaves the local session in place and is thrown.
    const bool sessionGone
        = response.status < 400 || response.status == 401 || response.status == 403 || response.status == 404;
    if (!sessionGone)
        throw failureFromResponse(BackendService::Auth, response);
    // Ending the other sessions leaves this one valid, so it is kept.
    if (scope != SignOutScope::Others)
        co_await dropSession(StoreFailure::Throw);
}

QCoro::Task<SupabaseSession> SupabaseAuth::refreshSession()
{
    QPointer<SupabaseAuth> self(this);
    if (_refresh) {
        // One refresh at a time: a second one would present a token the first already rotated.
        const std::shared_ptr<RefreshFlight> flight = _refresh;
        // done is tested around each wait, so a waiter relies on its own flight's state and not on
        // the signal alone.
        while (!flight->done) {
            co_await qCoro(this, &SupabaseAuth::refreshSettled);
            if (!self)
                throw clientGone();
        }
        if (flight->failure)
            std::rethrow_exception(flight->failure);
        co_return SupabaseSession(*flight->session); // copies: QCoro 0.8 moves from an lvalue it returns
    }
    if (!_session)
        throw missingSession();

    const auto flight = std::make_shared<RefreshFlight>();
    _refresh = flight;
    // The failure is caught and kept so that the cleanup below still runs. If it escaped here,
    // _refresh would stay set and later callers would wait on a flight that never settles.
    try {
        flight->session = co_await performRefresh(_session->refreshToken);
    } catch (...) {
        flight->failure = std::current_exception();
    }
    flight->done = true;
    if (!self)
        throw clientGone();
    // The order matters: done is already set, then the flight is detached, then waiters are woken.
    // A caller reacting to the signal can thus start a new refresh instead of receiving this
    // finished result. After the signal only the local flight is used, since a listener may
    // destroy this object.
    _refresh.reset();
    Q_EMIT refreshSettled();
    if (flight->failure)
        std::rethrow_exception(flight->failure);
    co_return SupabaseSession(*flight->session);
}

QCoro::Task<SupabaseSession> SupabaseAuth::performRefresh(QString refreshToken)
{
    QPointer<SupabaseAuth> self(this);
    const QJsonObject body { { "refresh_token"_L1, refreshToken } };
    const HttpResponse response = co_await requestToken(u"refresh_token"_s, body);
    if (!self)
        throw clientGone();
    // Compared after the wait, because the user may have signed out or in again meanwhile. A late
    // refusal of the old token must not end the new session, nor a late success replace it.
    const bool stillCurrent = _session && _session->refreshToken == refreshToken;
    if (response.status >= 400) {
        BackendFailure failure = failureFromResponse(BackendService::Auth, response);
        if (serverRejected(failure) && stillCurrent) {
            qCInfo(lcBackend) << "the server refused the session refresh; signing out locally";
            // The store failure is only logged, so the caller still receives the server's refusal.
            co_await dropSession(StoreFailure::Log);
        }
        throw failure;
    }
    auto session = SupabaseSession::fromTokenAnswer(parseObject(response), now());
    if (!session)
        throw malformedAnswer(
            BackendService::Auth, u"The refresh answer held no session."_s, response.status);
    if (!stillCurrent)
        throw missingSession(); // signed out or signed in anew while the refresh was under way
    // The stored token has just been rotated away, so the new one is written before any use.
    co_await adoptSession(*session, StoreFailure::Log);
    co_return *session;
}

QCoro::Task<QString> SupabaseAuth::accessTokenForRequest()
{
    if (!_session)
        co_return QString(_client->options().anonKey);
    // With 100 s left the token is returned as it is; with 80 s left it is refreshed first. When
    // automatic refresh is off, it is returned even after expiry.
    if (!_client->options().autoRefreshToken || !_session->expiresWithin(expiryMarginSeconds, now()))
        co_return QString(_session->accessToken);

    QPointer<SupabaseAuth> self(this);
    std::optional<BackendFailure> networkTrouble;
    try {
        const SupabaseSession session = co_await refreshSession();
        co_return session.accessToken;
    } catch (const BackendFailure &failure) {
        // Only a missing answer or a 5xx may fall back to the old token. Other failures, such as a
        // refused refresh or a 429, go to the caller at once.
        if (failure.kind != BackendFailure::Kind::Network && !(failure.httpStatus >= 500))
            throw;
        networkTrouble = failure;
    }
    if (!self)
        throw clientGone();
    // Unreachable server: the old token still serves until it has really expired.
    if (_session && !_session->expiresWithin(0, now()))
        co_return QString(_session->accessToken);
    // Reached when the old token has expired too, or the session ended during the attempt.
    throw *networkTrouble;
}

QCoro::Task<void> SupabaseAuth::restoreSession()
{
    SessionStore *store = _client->options().sessionStore;
    if (!store)
        co_return;
    QPointer<SupabaseAuth> self(this);
    const bool stored = co_await store->hasAccessToken();
    if (!stored)
        co_return;
    const std::optional<QString> text = co_await store->accessToken();
    if (!self || !text)
        co_return;
    auto session = SupabaseSession::fromStoredText(*text);
    // Unreadable text is removed so that the next start does not meet it again; the start itself
    // goes on signed out.
    if (!session) {
        qCWarning(lcBackend) << "the stored session could not be read and was removed";
        co_await store->removePersistedSession();
        co_return;
    }
    // The session is taken over without asking the server or writing the store. If its token has
    // expired meanwhile, the first request or timer tick refreshes it.
    _session = std::move(session);
    if (_client->options().autoRefreshToken)
        _autoRefresh.start();
    Q_EMIT sessionChanged();
}

QCoro::Task<void> SupabaseAuth::adoptSession(SupabaseSession session, StoreFailure onStoreFailure)
{
    QPointer<SupabaseAuth> self(this);
    if (SessionStore *store = _client->options().sessionStore) {
        // Until the write ends, the previous session stays current. If it fails, Throw leaves that
        // session in place, while Log goes on with the new one in memory only.
        try {
            co_await store->persistSession(session.toStoredText());
        } catch (const std::exception &error) {
            if (onStoreFailure == StoreFailure::Throw)
                throw;
            qCWarning(lcBackend) << "the session could not be stored:" << error.what();
        }
    }
    if (!self)
        throw clientGone();
    _session = std::move(session);
    if (_client->options().autoRefreshToken)
        _autoRefresh.start();
    Q_EMIT sessionChanged();
}

QCoro::Task<void> SupabaseAuth::dropSession(StoreFailure onStoreFailure)
{
    QPointer<SupabaseAuth> self(this);
    // Memory is cleared before the store is touched, so even when the removal fails and throws,
    // the user is signed out for this run.
    _session.reset();
    _autoRefresh.stop();
    Q_EMIT sessionChanged();
    Q_EMIT signedOut();
    // Listeners run inside the two signals and may destroy this object, so it is checked before
    // the options are read.
    if (!self)
        co_return;
    if (SessionStore *store = _client->options().sessionStore) {
        try {
            co_await store->removePersistedSession();
        } catch (const std::exception &error) {
            if (onStoreFailure == StoreFailure::Throw)
                throw;
            qCWarning(lcBackend) << "the stored session could not be removed:" << error.what();
        }
    }
}

QCoro::Task<void> SupabaseAuth::autoRefreshTick()
{
    if (!_session || !_session->expiresWithin(autoRefreshAheadSeconds, now()))
        co_return;
    // The timer ignores the returned task, so nobody would receive a failure. It is logged, and if
    // the session survives, the next tick tries again.
    try {
        co_await refreshSession();
    } catch (const std::exception &error) {
        qCDebug(lcBackend) << "background token refresh failed:" << error.what();
    }
}

} // namespace tovira
