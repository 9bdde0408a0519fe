/*
 * Checks the backend's address and key, builds the client on top of the session store and hands it
 * out once it has started. validateConfig runs first, so a refused setting creates nothing. The
 * secure store and the session store are made on demand and shared by initialize and
 * setRememberMe, which may therefore be called in either order. client() works only after a
 * completed initialize.
 */
#include "services/database/supabase_service.h"

#include "platform/supabase/supabase_client.h"
#include "services/database/secure_session_storage.h"
#include "services/local_db/platform/keychain_secure_store.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

bool isLoopbackHost(const QString &host)
{
    // The leading dot matters: "api.localhost" matches, "notlocalhost" does not.
    if (host == u"localhost"_s || host.endsWith(u".localhost"_s))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The tokens, the key and the passwords travel encrypted except to this machine itself, and
// the backend's name must be in the domain its owner registered (its last two labels):
// anyone may call a host of their own domain "supabase.co.<their domain>".
bool isSafeBackendAddress(const QUrl &url)
{
    const QString host = url.host();
    const bool loopback = isLoopbackHost(host);
    if (url.scheme() != u"https"_s && !(url.scheme() == u"http"_s && loopback))
        return false;
    if (loopback)
        return true;
    // "abc.supabase.co" leaves "supabase.co" and passes, while "supabase.co.example.com" leaves
    // "example.com" and is refused.
    const QStringList labels = host.split(u'.');
    return labels.size() >= 2 && labels.mid(labels.size() - 2).join(u'.').contains(u"supabase"_s);
}

} // namespace

SupabaseService::SupabaseService() = default;

SupabaseService::SupabaseService(SecureStore &store)
    : _secureStore(&store)
{
}

SupabaseService::~SupabaseService()
{
    // Runs before the members are destroyed, as the client holds a pointer to the session store.
    // If the application has already deleted its child, the QPointer is null and the delete does
    // nothing.
    delete _client.data();
}

SupabaseService &SupabaseService::program()
{
    static SupabaseService service;
    return service;
}

QCoro::Task<void> SupabaseService::initialize()
{
    return initialize(QStringLiteral(TOVIRA_SUPABASE_URL), QStringLiteral(TOVIRA_SUPABASE_ANON_KEY));
}

QCoro::Task<void> SupabaseService::initialize(QString url, QString anonKey)
{
    validateConfig(url, anonKey);
    if (_client)
        throw std::logic_error("the backend client is already initialised");

    SupabaseClientOptions options;
    options.url = QUrl(url.trimmed());
    options.anonKey = anonKey.trimmed();
    options.sessionStore = &sessionStorage();
    options.flow = AuthFlow::Pkce;
    options.autoRefreshToken = true;
    // Parented to the application so that it ends with the event loop it runs on.
    auto *client = new SupabaseClient(std::move(options), QCoreApplication::instance());
    try {
        co_await client->initialize();
    } catch (...) {
        // The application is the parent, so without this a client that failed to start would live
        // until the application ends.
        delete client;
        throw;
    }
    // Set only after the start succeeded: until then client() throws and isInitialized() is false,
    // and a failed start can be tried again.
    _client = client;
}

void SupabaseService::validateConfig()
{
    validateConfig(QStringLiteral(TOVIRA_SUPABASE_URL), QStringLiteral(TOVIRA_SUPABASE_ANON_KEY));
}

void SupabaseService::validateConfig(const QString &url, const QString &anonKey)
{
    const QString address = url.trimmed();
    if (address.isEmpty())
        throw SupabaseConfigError(
            u"Missing Supabase URL. Build the application with the setting SUPABASE_URL "
            u"set to your backend project's address."_s);
    const QUrl parsed(address, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || !parsed.host().contains(u"supabase"_s)
        || !isSafeBackendAddress(parsed))
        throw SupabaseConfigError(u"Invalid Supabase URL: "_s + address
            + u". Use your project URL from Supabase Settings > API."_s);
    if (anonKey.trimmed().isEmpty())
        throw SupabaseConfigError(u"Missing Supabase anon key. Build the application with the setting "
                                  u"SUPABASE_ANON_KEY set to your project's publishable key."_s);
}

SupabaseClient &SupabaseService::client() const
{
    // Also null once the application has deleted the client, so a late call throws instead of
    // reaching freed memory.
    if (!_client)
        throw std::logic_error("the backend client is used before SupabaseService::initialize");
    return *_client;
}

bool SupabaseService::isInitialized() const
{
    return !_client.isNull();
}

QCoro::Task<void> SupabaseService::setRememberMe(bool value)
{
    return sessionStorage().setRememberMe(value);
}

SecureSessionStorage &SupabaseService::sessionStorage()
{
    // Made once and then kept, so the client and setRememberMe share one remember-me flag.
    if (!_sessionStorage) {
        if (!_secureStore) {
            _ownStore = std::make_unique<KeychainSecureStore>();
            _secureStore = _ownStore.get();
        }
        _sessionStorage = std::make_unique<SecureSessionStorage>(*_secureStore);
    }
    return *_sessionStorage;
}

} // namespace tovira
