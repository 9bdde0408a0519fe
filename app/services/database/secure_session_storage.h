#pragma once

#include "platform/supabase/session_store.h"
#include "services/local_db/platform/secure_store.h"

namespace tovira {

/// The backend client's session store: the session text under one secure-store key, kept only
/// while "Remember me" is on. The switch starts on at every run and is never stored.
class SecureSessionStorage final : public SessionStore
{
public:
    static constexpr QStringView key = u"tovira.supabase_session.v1";

    explicit SecureSessionStorage(SecureStore &store);

    QCoro::Task<bool> hasAccessToken() override;
    QCoro::Task<std::optional<QString>> accessToken() override;
    /// Writes the text only while remember-me is on.
    QCoro::Task<void> persistSession(QString sessionText) override;
    QCoro::Task<void> removePersistedSession() override;

    /// Turning it off deletes a stored session before completing.
    QCoro::Task<void> setRememberMe(bool value);
    [[nodiscard]] bool rememberMe() const { return _rememberMe; }

private:
    SecureStore &_store;
    bool _rememberMe = true;
};

} // namespace tovira
