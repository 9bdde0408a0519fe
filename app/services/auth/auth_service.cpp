/*
 * Signs users in, up and out, and reads and updates their profile through the backend client.
 * Signing in and signing up both end by loading the profile row, and an account counts as signed
 * in only if that row is active. Most backend failures are turned into AppException on the way,
 * while an AppException raised here passes through with its own message. The client is held by
 * reference and must outlive the service and its running tasks.
 */
#include "services/auth/auth_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"
#include "core/utils/json_writer.h"
#include "platform/supabase/supabase_client.h"
#include "services/database/secure_session_storage.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcAuthService, "tovira.session.auth")

namespace tovira {

namespace {

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine's frame until it fires; the event loop keeps running during
    // the wait.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

bool isNoRowFailure(const std::exception &error)
{
    const auto *failure = dynamic_cast<const BackendFailure *>(&error);
    // PGRST116 is PostgREST's code when a single-row request does not yield exactly one row. Other
    // exception types give a null cast and count as real failures.
    return failure && failure->code == u"PGRST116"_s;
}

QCoro::Task<void> switchRememberMe(SecureSessionStorage *store, bool value)
{
    // The store is null when the client keeps its session in another kind of store; there is then
    // nothing to switch.
    if (!store)
        co_return;
    auto switching = store->setRememberMe(value);
    co_await std::move(switching);
}

} // namespace

AuthService::AuthService(SupabaseClient &client)
    : AuthService(client, Options {})
{
}

AuthService::AuthService(SupabaseClient &client, Options options)
    : _client(client)
    , _options(std::move(options))
{
    if (!_options.setRememberMe) {
        // The switch belongs to the session store the client keeps its session in.
        auto *store = dynamic_cast<SecureSessionStorage *>(_client.options().sessionStore);
        // The lambda only starts a free coroutine that takes its arguments by value, so no
        // suspended frame refers to the lambda's captures. The store is a raw pointer and must
        // outlive this service.
        _options.setRememberMe = [store](bool value) { return switchRememberMe(store, value); };
    }
}

std::optional<SupabaseUser> AuthService::currentUser() const
{
    return _client.auth().currentUser();
}

QByteArray AuthService::signUpMetadata(const QString &fullName, const std::optional<QString> &clinicName,
    const std::optional<QString> &inviteCode, const std::optional<QString> &phone)
{
    JsonObjectBuilder metadata;
    metadata.add(u"full_name"_s, fullName);
    // The presence of a clinic name alone selects the mode, even if the name is empty. signUp uses
    // the same test to decide whether to check the invite code, so the two must agree.
    metadata.add(u"signup_mode"_s, clinicName ? u"create_clinic"_s : u"join_clinic"_s);
    if (clinicName)
        metadata.add(u"clinic_name"_s, *clinicName);
    if (inviteCode)
        metadata.add(u"invite_code"_s, *inviteCode);
    // An empty phone is left out, just like a missing one.
    if (phone && !phone->isEmpty())
        metadata.add(u"phone"_s, *phone);
    return metadata.toJson();
}

QCoro::Task<UserProfile> AuthService::signIn(QString email, QString password, bool rememberMe)
{
    try {
        // The choice is set before signing in, so it is already in place when the new session
        // arrives.
        co_await _options.setRememberMe(rememberMe);
        // Only the email is trimmed; spaces in the password are kept as typed.
        const AuthResponse response = co_await _client.auth().signInWithPassword(email.trimmed(), password);
        if (!response.user)
            throw AppException(loginFailedMessage);
        co_return co_await fetchProfile(response.user->id);
    } catch (const AppException &) {
        // Without this handler the catch-all below would map the messages thrown here, such as the
        // one for a deactivated account, a second time.
        throw;
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
}

QCoro::Task<UserProfile> AuthService::signUp(QString email, QString password, QString fullName,
    std::optional<QString> clinicName, std::optional<QString> inviteCode, std::optional<QString> phone)
{
    try {
        co_await _options.setRememberMe(true);
        if (!clinicName) {
            // A wrong code must stop here, before an account exists.
            JsonObjectBuilder arguments;
            // A missing code is still sent to the check, as an empty string, rather than skipping
            // it. A failed check throws and so ends the sign-up.
            arguments.add(u"p_code"_s, inviteCode.value_or(QString()));
            co_await _client.rpc(u"check_invite_code"_s, arguments.toJson(), _options.timeout);
        }
        const AuthResponse response = co_await _client.auth().signUp(
            email.trimmed(), password, signUpMetadata(fullName, clinicName, inviteCode, phone));
        if (!response.user)
            throw AppException(signUpFailedMessage);
        // Retries, unlike signIn, because a new account's profile row may not be there yet.
        co_return co_await _fetchProfileWithRetry(response.user->id);
    } catch (const AppException &) {
        throw;
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
}

QCoro::Task<std::optional<QCborMap>> AuthService::_fetchProfileRow(QString userId)
{
    try {
        const QCborValue row = co_await _client.from(u"profiles"_s)
                                   .select()
                                   .eq(u"id"_s, userId)
                                   .single()
                                   .timeout(_options.timeout)
                                   .get();
        co_return row.toMap();
    } catch (const std::exception &error) {
        // Only a missing row becomes nullopt, which lets the callers choose between failing at
        // once and trying again. Other failures throw and also end the retry loop.
        if (isNoRowFailure(error))
            co_return std::nullopt;
        throw AppException::fromSupabase(error);
    }
}

QCoro::Task<UserProfile> AuthService::_toActiveProfile(QCborMap row)
{
    const UserProfile profile = UserProfile::fromJson(row);
    // Both ways of loading a profile by id pass through here, so an inactive account is signed out
    // again before its caller sees the failure.
    if (profile->isActive)
        co_return profile;
    try {
        co_await signOut();
    } catch (const std::exception &error) {
        // The deactivation is what the user must learn; the failed sign-out is only logged.
        qCWarning(lcAuthService) << "sign-out of a deactivated account failed:" << error.what();
    }
    throw AppException(deactivatedMessage);
}

QCoro::Task<UserProfile> AuthService::fetchProfile(QString userId)
{
    const auto row = co_await _fetchProfileRow(userId);
    if (!row)
        throw AppException(profileNotFoundMessage);
    co_return co_await _toActiveProfile(*row);
}

QCoro::Task<UserProfile> AuthService::_fetchProfileWithRetry(QString userId)
{
    constexpr int attempts = 5;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const auto row = co_await _fetchProfileRow(userId);
        if (row)
            co_return co_await _toActiveProfile(*row);
        // The wait grows with each attempt: a step of 100 ms gives 100, 200, 300 and 400 ms, one
        // second in all. Nothing is waited for after the fifth attempt.
        if (attempt < attempts)
            co_await sleepFor(_options.retryStep * attempt);
    }
    throw AppException(profileSlowMessage);
}

QCoro::Task<UserProfile> AuthService::updateProfile(QString userId, std::optional<bool> darkMode,
    std::optional<QString> fullName, std::optional<QString> phone)
{
    // Fields not given stay out of the body, so the update does not touch them. A given but empty
    // text is sent, unlike the phone at sign-up.
    JsonObjectBuilder body;
    if (fullName)
        body.add(u"full_name"_s, *fullName);
    if (phone)
        body.add(u"phone"_s, *phone);
    if (darkMode)
        body.add(u"dark_mode"_s, *darkMode);
    try {
        // Asking for the single updated row lets the caller receive the profile as stored, and
        // makes an id that matches no row a failure.
        const QCborValue row = co_await _client.from(u"profiles"_s)
                                   .eq(u"id"_s, userId)
                                   .select()
                                   .single()
                                   .timeout(_options.timeout)
                                   .update(body.toJson());
        co_return UserProfile::fromJson(row.toMap());
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
}

QCoro::Task<void> AuthService::changePassword(QString newPassword)
{
    JsonObjectBuilder attributes;
    attributes.add(u"password"_s, newPassword);
    try {
        // No user id is passed: the change applies to the user of the client's current session.
        co_await _client.auth().updateUser(attributes.toJson());
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
}

QCoro::Task<void> AuthService::signOut()
{
    // Failures reach the caller unmapped here, unlike in the other backend calls; _toActiveProfile
    // catches and logs them.
    co_await _client.auth().signOut();
}

} // namespace tovira
