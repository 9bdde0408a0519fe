#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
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

/// Start-up of a backend client: the configuration check, the client with the PKCE flow,
/// automatic refresh and the session store, and the remember-me switch. The program starts its
/// own (program()); a test makes one over a store of its own and drops it at its end.
class SupabaseService
{
public:
    /// Over the operating system's secure store, opened on first use.
    SupabaseService();
    /// Over `store` (tests give an in-memory one), which outlives this.
    explicit SupabaseService(SecureStore &store);
    /// The client goes with it.
    ~SupabaseService();
    SupabaseService(const SupabaseService &) = delete;
    SupabaseService &operator=(const SupabaseService &) = delete;

    /// The one of the program's run.
    [[nodiscard]] static SupabaseService &program();

    /// Checks the build settings SUPABASE_URL and SUPABASE_ANON_KEY, then builds the client
    /// and restores a stored session before completing. Throws SupabaseConfigError when the
    /// check fails (nothing is created), or the failure of the client's start.
    QCoro::Task<void> initialize();
    /// The same with the given address and key (tests point it at a local backend).
    QCoro::Task<void> initialize(QString url, QString anonKey);

    /// The check on the build settings.
    static void validateConfig();
    /// The check itself: throws SupabaseConfigError with the message of the first failed rule.
    /// An address passes only with https (http only to this machine: localhost, *.localhost,
    /// a loopback address) and with "supabase" in its host's last two labels.
    static void validateConfig(const QString &url, const QString &anonKey);

    /// The client made by initialize; throws std::logic_error before it.
    [[nodiscard]] SupabaseClient &client() const;
    [[nodiscard]] bool isInitialized() const;

    /// Forwards to the session store's switch; off deletes the stored session first.
    QCoro::Task<void> setRememberMe(bool value);

    /// The session store, made on first use over the secure store.
    [[nodiscard]] SecureSessionStorage &sessionStorage();

private:
    std::unique_ptr<SecureStore> _ownStore;
    SecureStore *_secureStore = nullptr;
    std::unique_ptr<SecureSessionStorage> _sessionStorage;
    QPointer<SupabaseClient> _client;
};

} // namespace tovira
