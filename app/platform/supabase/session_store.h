#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tovira {

/// Where the backend client keeps its session text between runs. The client calls these
/// itself: at start (hasAccessToken, accessToken), after each new or rotated session
/// (persistSession) and at sign-out or when the server rejects the session
/// (removePersistedSession). Failures are thrown to the client.
class SessionStore
{
public:
    virtual ~SessionStore() = default;

    /// True when a stored entry exists, whatever its content.
    virtual QCoro::Task<bool> hasAccessToken() = 0;
    /// The stored session text, or none.
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
    virtual QCoro::Task<void> persistSession(QString sessionText) = 0;
    virtual QCoro::Task<void> removePersistedSession() = 0;
};

} // namespace tovira
