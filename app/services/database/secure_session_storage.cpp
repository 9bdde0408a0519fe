/*
 * Keeps the session text in the secure store under a single key, with the remember-me flag
 * deciding whether a new text is written.
 */
#include "services/database/secure_session_storage.h"

namespace tovira {

SecureSessionStorage::SecureSessionStorage(SecureStore &store)
    : _store(store)
{
}

QCoro::Task<bool> SecureSessionStorage::hasAccessToken()
{
    // Tests presence alone: the text is not parsed, nor is its expiry looked at.
    const std::optional<QString> entry = co_await _store.read(key.toString());
    co_return entry.has_value();
}

QCoro::Task<std::optional<QString>> SecureSessionStorage::accessToken()
{
    return _store.read(key.toString());
}

QCoro::Task<void> SecureSessionStorage::persistSession(QString sessionText)
{
    if (_rememberMe)
        co_await _store.write(key.toString(), std::move(sessionText));
}

QCoro::Task<void> SecureSessionStorage::removePersistedSession()
{
    return _store.remove(key.toString());
}

QCoro::Task<void> SecureSessionStorage::setRememberMe(bool value)
{
    // The flag changes before the deletion is awaited, so a persistSession that starts meanwhile
    // writes nothing.
    _rememberMe = value;
    if (!value)
        co_await _store.remove(key.toString());
}

} // namespace tovira
