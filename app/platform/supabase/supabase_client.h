#pragma once

#include "core/utils/clock.h"
#include "platform/supabase/backend_errors.h"
#include "platform/supabase/http_transport.h"
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/storage_bucket.h"
#include "platform/supabase/supabase_auth.h"

#include <QCborValue>
#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>

namespace tovira {

class SessionStore;

enum class AuthFlow { Implicit, Pkce };

/// How a client is set up. The address and key come trimmed and checked (SupabaseService).
struct SupabaseClientOptions
{
    /// Project base address; the services live under /auth/v1, /rest/v1 and /storage/v1.
    QUrl url {};
    /// Publishable key, sent as `apikey` on every request and as the bearer when signed out.
    QString anonKey {};
    /// Keeps the session between runs; not owned, must outlive the client. May be null.
    SessionStore *sessionStore = nullptr;
    AuthFlow flow = AuthFlow::Pkce;
    /// Refresh the access token on a timer and before requests once it is about to expire.
    bool autoRefreshToken = true;
    /// Deadline of every authentication request.
    std::chrono::milliseconds authTimeout { 20'000 };
    /// Deadline of table, procedure and signed-address requests: long enough for a page of 500
    /// rows (about 1 MB) on a line of 256 kbit/s with room to spare.
    std::chrono::milliseconds requestTimeout { 60'000 };
    /// Deadline of a file upload.
    std::chrono::milliseconds uploadTimeout { 180'000 };
    /// Current Unix time in seconds; the system clock when empty (tests shift it).
    std::function<qint64()> nowSeconds {};
    /// Times the requests, to learn the backend's clock from its answers; not owned.
    const Clock *clock = &Clock::system();
};

/// The one backend client of the run: authentication, REST tables and procedures, storage.
///
///     SupabaseClient client(options);
///     co_await client.initialize();                      // restores a stored session
///     co_await client.auth().signInWithPassword(email, password);
///     QCborValue rows = co_await client.from(u"patients"_s).select().gt(u"updated_at"_s, since)
///                                      .order(u"updated_at"_s).limit(500).get();
///     QCborValue row = co_await client.from(u"clinics"_s).select().eq(u"id"_s, id).single().get();
///     co_await client.rpc(u"check_invite_code"_s, R"({"p_code":"ABCD2345"})");
///     QUrl address = co_await client.storage(u"lab-reports"_s).createSignedUrl(path, 3600);
///
/// Failures are thrown as BackendFailure (see backend_failure.h).
class SupabaseClient : public QObject
{
    Q_OBJECT
public:
    explicit SupabaseClient(SupabaseClientOptions options, QObject *parent = nullptr);
    ~SupabaseClient() override;

    /// Reads the stored session, if any, and makes it current. Sends no request.
    QCoro::Task<void> initialize();

    [[nodiscard]] SupabaseAuth &auth() { return *_auth; }
    [[nodiscard]] PostgrestQuery from(const QString &table);
    [[nodiscard]] StorageBucket storage(const QString &bucket);

    /// POST /rest/v1/rpc/<function> with the named arguments (a JSON object text). The answer:
    /// the returned value, an array for set-returning functions, null for void.
    QCoro::Task<QCborValue> rpc(QString function, QByteArray argumentsJson = QByteArrayLiteral("{}"),
        std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    [[nodiscard]] const SupabaseClientOptions &options() const { return _options; }
    /// <base>/<service path>, e.g. serviceUrl("/rest/v1/patients").
    [[nodiscard]] QUrl serviceUrl(const QString &path) const;
    [[nodiscard]] HttpTransport &transport() { return *_transport; }

    /// Sends a table, procedure or storage request with the key and the current bearer token.
    /// An answer saying the token has expired is retried once after a refresh; an error answer
    /// is thrown as the service's BackendFailure.
    QCoro::Task<HttpResponse> sendAuthorized(BackendService service, HttpRequest request);

Q_SIGNALS:
    /// Emitted as each request leaves (tests count and inspect requests with it).
    void requestStarted(const tovira::HttpRequest &request);

private:
    SupabaseClientOptions _options;
    HttpTransport *_transport;
    SupabaseAuth *_auth;
};

} // namespace tovira
