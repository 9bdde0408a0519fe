#pragma once

#include "platform/supabase/http_transport.h"
#include "platform/supabase/supabase_session.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

namespace tovira {

class SupabaseClient;

/// What a sign-in or sign-up answered. Sign-in always has both; a sign-up that waits for an
/// e-mail confirmation has a user and no session.
struct AuthResponse
{
    std::optional<SupabaseUser> user;
    std::optional<SupabaseSession> session;
};

/// Which sessions a sign-out ends on the server.
enum class SignOutScope { Global, Local, Others };

/// The backend's authentication as the application uses it: password sign-in, sign-up with
/// metadata, the current session (restored from the session store at start, refreshed
/// automatically and single-flight), the current user, user updates and sign-out.
///
/// Every call has the client's auth deadline (20 s by default) and throws BackendFailure:
/// kind Auth with the server's `code` and message for an error answer, kind Network when no
/// answer came. Every new or rotated session is written to the session store before it is used.
/// A session is dropped only when the server rejects it (a refused refresh, or sign-out);
/// network failures never drop it.
class SupabaseAuth : public QObject
{
    Q_OBJECT
public:
    explicit SupabaseAuth(SupabaseClient *client);

    /// POST /token?grant_type=password. On success the answer's session becomes current.
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);

    /// POST /signup with `data` = metadataJson (a JSON object text, sent as given so its key
    /// order stays). With the PKCE flow the answer carries a code challenge. A session in the
    /// answer (no e-mail confirmation needed) becomes current.
    QCoro::Task<AuthResponse> signUp(
        QString email, QString password, QByteArray metadataJson = QByteArrayLiteral("{}"));

    /// PUT /user with the given attributes (a JSON object text, e.g. {"password":"…"}); the
    /// answered user replaces the current session's user.
    QCoro::Task<SupabaseUser> updateUser(QByteArray attributesJson);

    /// GET /user: the user of the current session as the server sees it now.
    QCoro::Task<SupabaseUser> getUser();

    /// POST /logout. On success, or when the server no longer knows the session (401, 403, 404),
    /// the local session is dropped and removed from the store; other failures leave it current
    /// and are thrown. Without a session it only clears the store.
    QCoro::Task<void> signOut(SignOutScope scope = SignOutScope::Global);

    /// Refreshes now, sharing a refresh already in flight. A refusal by the server drops the
    /// session and throws; a network failure keeps it and throws.
    QCoro::Task<SupabaseSession> refreshSession();

    /// The token for a backend request: the access token, refreshed first when it expires within
    /// the margin; the anon key when signed out. Throws when the token has expired and could not
    /// be refreshed.
    QCoro::Task<QString> accessTokenForRequest();

    [[nodiscard]] std::optional<SupabaseSession> currentSession() const { return _session; }
    [[nodiscard]] std::optional<SupabaseUser> currentUser() const;

    /// Seconds before expiry at which a token is refreshed.
    static constexpr qint64 expiryMarginSeconds = 90;

Q_SIGNALS:
    /// The current session appeared, was rotated, got a new user, or ended.
    void sessionChanged();
    void signedOut();
    /// Internal: a shared refresh has settled (its waiters resume on it).
    void refreshSettled();

private:
    friend class SupabaseClient;

    QCoro::Task<SupabaseUser> userRequest(QByteArray method, QByteArray body);
    QCoro::Task<void> restoreSession();
    QCoro::Task<SupabaseSession> performRefresh(QString refreshToken);
    /// Asks the account service for a session by the grant, with the body; its answer as it came.
    QCoro::Task<HttpResponse> requestToken(QString grantType, QJsonObject body);
    enum class StoreFailure { Throw, Log };
    QCoro::Task<void> adoptSession(SupabaseSession session, StoreFailure onStoreFailure);
    QCoro::Task<void> dropSession(StoreFailure onStoreFailure);
    QCoro::Task<void> autoRefreshTick();
    [[nodiscard]] qint64 now() const;

    SupabaseClient *_client;
    std::optional<SupabaseSession> _session;
    QByteArray _pkceVerifier;
    struct RefreshFlight;
    std::shared_ptr<RefreshFlight> _refresh;
    QTimer _autoRefresh;
};

} // namespace tovira
