#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace tovira {

class SecureSessionStorage;
class SecureStore;
class SupabaseClient;

/// A backend configuration that the start-up check refuses.
class SupabaseConfigError : public std::runtime_error
{
public:
    explicit SupabaseConfigError(const QString &message)
        : std::runtime_error(message.toStdString())
        , _message(message)
    {
    }
    [[nodiscard]] QString message() const { return _message; }

private:
    QString _message;
};

/// Start-up of the one backend client of the run: the configuration check, the client with
/// the PKCE flow, automatic refresh and the session store, and the remember-me switch.
/// Static members only.
class SupabaseService
{
public:
    SupabaseService() = delete;

    /// Checks the build settings SUPABASE_URL and SUPABASE_ANON_KEY, then builds the client
    /// and restores a stored session before completing. Throws SupabaseConfigError when the
    /// check fails (nothing is created), or the failure of the client's start.
    static QCoro::Task<void> initialize();
    /// The same with the given address and key (tests point it at a local backend).
    static QCoro::Task<void> initialize(QString url, QString anonKey);

    /// The check on the build settings.
    static void validateConfig();
    /// The check itself: throws SupabaseConfigError with the message of the first failed rule.
    /// An address passes only with https (http only to this machine: localhost, *.localhost,
    /// a loopback address) and with "supabase" in its host's last two labels.
    static void validateConfig(const QString &url, const QString &anonKey);

    /// The client made by initialize; throws std::logic_error before it.
    [[nodiscard]] static SupabaseClient &client();
    [[nodiscard]] static bool isInitialized();

    /// Forwards to the session store's switch; off deletes the stored session first.
    static QCoro::Task<void> setRememberMe(bool value);

    /// The one session store of the run, made on first use over the secure store.
    [[nodiscard]] static SecureSessionStorage &sessionStorage();

    /// The secure store under the session store; set before first use (tests give an
    /// in-memory one). Defaults to the operating system's store.
    static void useSecureStore(SecureStore &store);
    /// Drops the client and the session store so that a test can start again.
    static void resetForTesting();
};

} // namespace tovira
