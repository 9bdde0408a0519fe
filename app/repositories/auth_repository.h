#pragma once

#include "models/clinic.h"
#include "models/user_profile.h"
#include "services/auth/auth_service.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tovira {

class AppDatabase;
class DocumentsFolder;
class SecureStore;
class SupabaseClient;

/// The session over the backend and the local database: restores a session at start (online
/// from the backend, offline from the cached profile), caches the profile and the clinic after
/// sign-in and sign-up, counts pending changes and signs out with a wipe of the local data.
class AuthRepository
{
public:
    /// Asks once whether the machine is online.
    using OnlineCheck = std::function<QCoro::Task<bool>()>;
    /// Reads the clinic record by id from the backend.
    using ClinicReader = std::function<QCoro::Task<Clinic>(QString)>;

    AuthRepository(AuthService auth, ClinicReader readClinic, std::shared_ptr<AppDatabase> database,
        OnlineCheck isOnline);

    /// The clinic service's read over the client.
    [[nodiscard]] static ClinicReader remoteClinicReader(SupabaseClient &client);

    /// The profile of a resumed session, or none.
    QCoro::Task<std::optional<UserProfile>> tryRestoreSession();
    QCoro::Task<UserProfile> login(QString email, QString password, bool rememberMe);
    QCoro::Task<UserProfile> signUp(QString email, QString password, QString fullName,
        std::optional<QString> clinicName, std::optional<QString> inviteCode, std::optional<QString> phone);
    QCoro::Task<UserProfile> updateProfile(QString userId, std::optional<bool> darkMode,
        std::optional<QString> fullName, std::optional<QString> phone);
    /// The user's profile as the backend stores it, kept in the local cache too.
    QCoro::Task<UserProfile> fetchProfile(QString userId);
    QCoro::Task<void> changePassword(QString newPassword);
    /// The full total of local changes not yet pushed, taken once every count has reported.
    QCoro::Task<qint64> pendingChangesCount();
    /// Records that a wipe is due, then the backend sign-out, the wipe and the deletion of the
    /// database key; a failed backend sign-out wipes nothing and leaves no wipe due.
    QCoro::Task<void> logout();
    /// At start, before the session is restored or anything opens the database: finishes a
    /// sign-out that was cut short (drops the stored session, wipes, deletes the key). True
    /// when one was due.
    static QCoro::Task<bool> finishInterruptedSignOut(SecureStore &store, DocumentsFolder &documents);

    [[nodiscard]] const std::shared_ptr<AppDatabase> &database() const { return _database; }

private:
    /// Fails with the local database's error when it cannot be opened.
    QCoro::Task<void> ensureDatabaseOpens();
    /// Refuses (DatabaseLockedError of cause OtherClinic, after ending the new session) a file
    /// whose cached profiles are of another clinic.
    QCoro::Task<void> ensureFileOfClinic(QString clinicId);
    QCoro::Task<void> _cacheProfile(UserProfile profile);
    QCoro::Task<void> _warmClinicCache(QString clinicId);
    QCoro::Task<std::optional<UserProfile>> _cachedProfile(QString userId);

    AuthService _auth;
    ClinicReader _readClinic;
    std::shared_ptr<AppDatabase> _database;
    OnlineCheck _isOnline;
};

} // namespace tovira
