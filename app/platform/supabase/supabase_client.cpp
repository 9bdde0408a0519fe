/*
 * Ties together the transport, the authentication and the table, procedure and storage calls of
 * one backend. Requests to the data and storage services pass through sendAuthorized, which adds
 * the key and current token, learns the server's time from the answer, retries once after an
 * expired token and turns other error answers into exceptions. initialize should finish before the
 * first request, because until the stored session is restored requests carry only the anon key.
 */
#include "platform/supabase/supabase_client.h"

#include "platform/supabase/backend_log.h"

#include "core/utils/backend_clock.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// PostgREST marks an expired or unusable token with these codes on a 401 (301 before v13).
bool tokenExpiredAnswer(const HttpResponse &response)
{
    if (response.status != 401)
        return false;
    const QByteArray body = response.body;
    // The body is searched as raw text, so it need not be valid JSON, and the header covers
    // answers that carry neither code.
    return body.contains("PGRST301") || body.contains("PGRST303")
        || response.header("WWW-Authenticate").contains("expired");
}

// The answer's Date header (whole seconds) teaches the backend clock's offset.
void learnBackendTime(const HttpResponse &response, const DateTime &sentAt, const DateTime &answeredAt)
{
    const QByteArray date = response.header("Date").trimmed();
    if (date.isEmpty())
        return;
    // The HTTP form, e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime stated = QLocale::c().toDateTime(
        QString::fromLatin1(date), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    // 'GMT' in the format is only literal text, so the parsed value counts as local time. Setting
    // the zone relabels it without shifting: 08:49:37 stays 08:49:37, now in UTC. Otherwise the
    // machine's own offset would enter the learned time.
    stated.setTimeZone(QTimeZone::utc());
    if (!stated.isValid())
        return;
    BackendClock::learn(DateTime::fromMillisecondsSinceEpoch(stated.toMSecsSinceEpoch(), true), sentAt,
        answeredAt, 1'000'000);
}

BackendFailure clientGone()
{
    return networkFailure(BackendFailure::NetworkKind::Other, u"The backend client was closed."_s);
}

} // namespace

SupabaseClient::SupabaseClient(SupabaseClientOptions options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _transport(new HttpTransport(this))
    , _auth(new SupabaseAuth(this))
{
    connect(_transport, &HttpTransport::requestStarted, this, &SupabaseClient::requestStarted);
}

SupabaseClient::~SupabaseClient() = default;

QCoro::Task<void> SupabaseClient::initialize()
{
    return _auth->restoreSession();
}

PostgrestQuery SupabaseClient::from(const QString &table)
{
    // The builder guards its client pointer, so it may outlive the client.
    return PostgrestQuery(this, table);
}

StorageBucket SupabaseClient::storage(const QString &bucket)
{
    return StorageBucket(this, bucket);
}

QUrl SupabaseClient::serviceUrl(const QString &path) const
{
    QUrl url = _options.url;
    QString base = url.path();
    // The given path must start with a slash, so those ending the base are cut: "/api/" and
    // "/auth/v1/user" give "/api/auth/v1/user".
    while (base.endsWith(u'/'))
        base.chop(1);
    // TolerantMode accepts the %XX sequences callers have already written; DecodedMode would
    // encode their percent signs again, as %25.
    url.setPath(base + path, QUrl::TolerantMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QCoro::Task<QCborValue> SupabaseClient::rpc(
    QString function, QByteArray argumentsJson, std::optional<std::chrono::milliseconds> timeout)
{
    HttpRequest request;
    request.method = "POST";
    // The name is encoded whole, slashes included, so it stays a single path segment.
    request.url = serviceUrl(u"/rest/v1/rpc/"_s + QString::fromLatin1(QUrl::toPercentEncoding(function)));
    request.deadline = timeout.value_or(_options.requestTimeout);
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.body = std::move(argumentsJson);
    // The answer of a procedure is read like any table answer (bare value, array or nothing).
    const HttpResponse response = co_await sendAuthorized(BackendService::Rest, std::move(request));
    co_return PostgrestQuery::parseAnswer(response);
}

QCoro::Task<HttpResponse> SupabaseClient::sendAuthorized(BackendService service, HttpRequest request)
{
    QPointer<SupabaseClient> self(this);
    for (int attempt = 0;; ++attempt) {
        // Fetched inside the loop, so the second attempt carries the refreshed token.
        const QString token = co_await _auth->accessTokenForRequest();
        if (!self)
            throw clientGone();
        request.setHeader("apikey", _options.anonKey.toUtf8());
        request.setHeader("Authorization", "Bearer " + token.toUtf8());
        const DateTime sentAt = _options.clock->now();
        // The request is not moved from, because a retry sends it again.
        HttpResponse response = co_await _transport->send(request);
        if (!self)
            throw clientGone();
        learnBackendTime(response, sentAt, _options.clock->now());
        if (response.status < 400)
            co_return response;
        // Covers a token the server calls expired while the local clock still finds it valid.
        // Without a session only the anon key was sent and there is nothing to refresh. A second
        // refusal is thrown, so the loop runs at most twice.
        if (attempt == 0 && _auth->currentSession() && tokenExpiredAnswer(response)) {
            qCDebug(lcBackend) << "token refused as expired; refreshing once";
            co_await _auth->refreshSession();
            if (!self)
                throw clientGone();
            continue;
        }
        throw failureFromResponse(service, response);
    }
}

} // namespace tovira
