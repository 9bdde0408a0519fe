#pragma once

#include "models/user_profile.h"
#include "platform/supabase/supabase_session.h"

#include <QCborMap>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tovira {

class SupabaseClient;

/// The only place that talks to the backend's authentication and to the signed-in user's
/// `profiles` row: sign-in, sign-up (create or join a clinic), the profile under the rule
/// that only active profiles may work, profile edits, password change and sign-out. Every
/// failure leaves as an AppException carrying the text the user sees. Holds no state.
class AuthService
{
public:
    using RememberMeSwitch = std::function<QCoro::Task<void>(bool)>;

    struct Options
    {
        /// Deadline of every backend call but sign-out.
        std::chrono::milliseconds timeout { 20'000 };
        /// Unit of the waits between the reads of a new user's profile (1, 2, 3, 4 units).
        std::chrono::milliseconds retryStep { 400 };
        /// Sets the session store's remember-me switch; by default that of the store the
        /// client keeps its session in.
        RememberMeSwitch setRememberMe {};
    };

    static inline const QString loginFailedMessage = QStringLiteral("Login failed. Please try again.");
    static inline const QString signUpFailedMessage = QStringLiteral("Sign up failed. Please try again.");
    static inline const QString profileNotFoundMessage
        = QStringLiteral("Profile not found. Please try again.");
    static inline const QString deactivatedMessage
        = QStringLiteral("Your account has been deactivated. Contact admin.");
    static inline const QString profileSlowMessage = QStringLiteral(
        "Sign up succeeded but profile setup is taking longer than expected. Please try logging in.");

    explicit AuthService(SupabaseClient &client);
    AuthService(SupabaseClient &client, Options options);

    /// The user of the client's current session, or none.
    [[nodiscard]] std::optional<SupabaseUser> currentUser() const;

    QCoro::Task<UserProfile> signIn(QString email, QString password, bool rememberMe);
    /// A clinic name creates a new clinic; without one the invite code joins an existing one.
    QCoro::Task<UserProfile> signUp(QString email, QString password, QString fullName,
        std::optional<QString> clinicName = std::nullopt, std::optional<QString> inviteCode = std::nullopt,
        std::optional<QString> phone = std::nullopt);
    /// The active profile of the user; an inactive one signs the user out and fails.
    QCoro::Task<UserProfile> fetchProfile(QString userId);
    /// Changes only the given values; the stored row is the result (no active check).
    QCoro::Task<UserProfile> updateProfile(QString userId, std::optional<bool> darkMode = std::nullopt,
        std::optional<QString> fullName = std::nullopt, std::optional<QString> phone = std::nullopt);
    QCoro::Task<void> changePassword(QString newPassword);
    /// The client's sign-out; its failure passes on unchanged.
    QCoro::Task<void> signOut();

    /// The sign-up metadata, keys in their fixed order.
    [[nodiscard]] static QByteArray signUpMetadata(const QString &fullName,
        const std::optional<QString> &clinicName, const std::optional<QString> &inviteCode,
        const std::optional<QString> &phone);

private:
    QCoro::Task<std::optional<QCborMap>> _fetchProfileRow(QString userId);
    QCoro::Task<UserProfile> _toActiveProfile(QCborMap row);
    QCoro::Task<UserProfile> _fetchProfileWithRetry(QString userId);

    SupabaseClient &_client;
    Options _options;
};

} // namespace tovira
