#include "repositories/auth_repository.h"
#include "services/local_db/pending_changes_total.h"

#include "core/errors/app_exception.h"
#include "core/utils/date_time.h"
#include "platform/providers/provider_container.h"
#include "services/local_db/app_database.h"
#include "services/local_db/local_storage_wipe.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"

#include <QLoggingCategory>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcAuthRepository, "tovira.session.repository")

namespace tovira {

AuthRepository::AuthRepository(
    AuthService auth, ClinicReader readClinic, std::shared_ptr<AppDatabase> database, OnlineCheck isOnline)
    : _auth(std::move(auth))
    , _readClinic(std::move(readClinic))
    , _database(std::move(database))
    , _isOnline(std::move(isOnline))
{
}

QCoro::Task<std::optional<UserProfile>> AuthRepository::tryRestoreSession()
{
    const auto user = _auth.currentUser();
    if (!user)
        co_return std::nullopt;
    const bool online = co_await _isOnline();
    if (online) {
        bool deactivated = false;
        std::optional<UserProfile> fetched;
        try {
            UserProfile profile = co_await _auth.fetchProfile(user->id);
            co_await _cacheProfile(profile);
            fetched = std::move(profile);
        } catch (const AppException &error) {
            deactivated = error.message() == AuthService::deactivatedMessage;
            qCInfo(lcAuthRepository) << "profile read at start failed; trying the cached profile";
        } catch (const std::exception &) {
            qCInfo(lcAuthRepository) << "profile read at start failed; trying the cached profile";
        }
        if (fetched)
            co_return fetched;
        // Signed out by the deactivation rule, or the session was dropped: nobody to restore.
        if (deactivated || !_auth.currentUser())
            co_return std::nullopt;
    }
    co_return co_await _cachedProfile(user->id);
}

QCoro::Task<std::optional<UserProfile>> AuthRepository::_cachedProfile(QString userId)
{
    const auto row = co_await _database->getCachedProfile(userId);
    if (!row)
        co_return std::nullopt;
    co_return UserProfile(UserProfile::Fields {
        .id = row->id,
        .fullName = row->fullName,
        .email = row->email,
        .phone = row->phone,
        .role = UserRoleX::fromString(row->role),
        .isActive = row->isActive,
        .darkMode = row->darkMode,
        .notificationsEnabled = row->notificationsEnabled,
        .clinicId = row->clinicId,
    });
}

QCoro::Task<UserProfile> AuthRepository::login(QString email, QString password, bool rememberMe)
{
    co_await ensureDatabaseOpens();
    UserProfile profile = co_await _auth.signIn(email, password, rememberMe);
    co_await ensureFileOfClinic(profile->clinicId);
    co_await _cacheProfile(profile);
    co_await _warmClinicCache(profile->clinicId);
    co_return profile;
}

QCoro::Task<UserProfile> AuthRepository::signUp(QString email, QString password, QString fullName,
    std::optional<QString> clinicName, std::optional<QString> inviteCode, std::optional<QString> phone)
{
    co_await ensureDatabaseOpens();
    UserProfile profile = co_await _auth.signUp(email, password, fullName, clinicName, inviteCode, phone);
    co_await ensureFileOfClinic(profile->clinicId);
    co_await _cacheProfile(profile);
    co_await _warmClinicCache(profile->clinicId);
    co_return profile;
}

QCoro::Task<void> AuthRepository::ensureDatabaseOpens()
{
    // Before the backend is asked: a session or a new account whose profile cannot be kept
    // would only leave the user signed out with a stored session beside a locked file.
    co_await _database->openedConnection();
}

QCoro::Task<void> AuthRepository::ensureFileOfClinic(QString clinicId)
{
    // A file left by a sign-out that never finished (a crash in an earlier version) holds the
    // profile its clinic's user cached; another clinic's user must not be shown its rows.
    auto reading = _database->select(_database->profilesCacheTable()).get();
    const auto cached = co_await std::move(reading);
    const bool foreign = std::any_of(
        cached.cbegin(), cached.cend(), [&](const auto &row) { return row.clinicId != clinicId; });
    if (!foreign)
        co_return;
    qCWarning(lcAuthRepository) << "the local file belongs to another clinic; signing the new user out again";
    std::exception_ptr failure;
    try {
        co_await _auth.signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCWarning(lcAuthRepository) << "the backend sign-out after the refusal failed";
    throw DatabaseLockedError(DatabaseLockedError::Cause::OtherClinic);
}

QCoro::Task<UserProfile> AuthRepository::updateProfile(QString userId, std::optional<bool> darkMode,
    std::optional<QString> fullName, std::optional<QString> phone)
{
    UserProfile profile = co_await _auth.updateProfile(userId, darkMode, fullName, phone);
    co_await _cacheProfile(profile);
    co_return profile;
}

QCoro::Task<UserProfile> AuthRepository::fetchProfile(QString userId)
{
    UserProfile profile = co_await _auth.fetchProfile(userId);
    co_await _cacheProfile(profile);
    co_return profile;
}

QCoro::Task<void> AuthRepository::changePassword(QString newPassword)
{
    co_await _auth.changePassword(newPassword);
}

QCoro::Task<qint64> AuthRepository::pendingChangesCount()
{
    return pendingChangesTotal(_database);
}

QCoro::Task<void> AuthRepository::logout()
{
    auto database = _database;
    const std::shared_ptr<DocumentsFolder> documents = database->documentsFolder();
    const std::shared_ptr<SecureStore> store = database->secureStore();
    // First, so that a sign-out cut short anywhere after this is finished at the next start
    // and the next user never opens this clinic's file.
    co_await markWipeDue(*documents);
    std::exception_ptr refused;
    try {
        co_await _auth.signOut();
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        // Still signed in and working on this data: it must not go at the next start.
        co_await cancelWipeDue(*documents);
        std::rethrow_exception(refused);
    }
    co_await wipeLocalDatabase(*database);
    try {
        co_await finishSignOut(*store, *documents);
    } catch (const std::exception &error) {
        // The data is gone and the user signed out; the next start deletes the key.
        qCWarning(lcAuthRepository) << "the database key could not be deleted yet:" << error.what();
    }
}

QCoro::Task<void> AuthRepository::_cacheProfile(UserProfile profile)
{
    auto changes = ProfilesCacheTableCompanion::insert({
        .id = profile->id,
        .fullName = profile->fullName,
        .email = profile->email,
        .role = UserRoleX::name(profile->role),
        .clinicId = profile->clinicId,
        .cachedAt = _database->clock().now(),
    });
    changes.phone = profile->phone;
    changes.isActive = profile->isActive;
    changes.darkMode = profile->darkMode;
    changes.notificationsEnabled = profile->notificationsEnabled;
    co_await _database->cacheProfile(std::move(changes));
}

QCoro::Task<void> AuthRepository::_warmClinicCache(QString clinicId)
{
    try {
        const Clinic clinic = co_await _readClinic(clinicId);
        auto changes = ClinicsCacheTableCompanion::insert({
            .id = clinic->id,
            .name = clinic->name,
            .inviteCode = clinic->inviteCode,
        });
        changes.isActive = clinic->isActive;
        co_await _database->cacheClinic(std::move(changes));
    } catch (const std::exception &) {
        // Sign-in does not depend on the clinic record; the cached one stays as it was.
        qCInfo(lcAuthRepository) << "clinic record not cached";
    }
}

} // namespace tovira
