#pragma once

#include "features/auth/providers/auth_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tovira {

class AuthRepository;
class ProviderContainer;

/// What a profile edit changes; absent values are left as they are.
struct ProfileChanges
{
    std::optional<bool> darkMode {};
    std::optional<QString> fullName {};
    std::optional<QString> phone {};
};

/// Holds the session state (`authProvider`): restores the session when created, signs in,
/// signs up, edits the profile, changes the password and signs out. Screens call the
/// Q_INVOKABLE forms without waiting and react to the state.
class AuthNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session holder is made by its provider.")
    Q_PROPERTY(tovira::AuthState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    /// The local data is locked (its key is lost): moveLockedDataAside is the way on.
    Q_PROPERTY(bool dataLocked READ dataLocked NOTIFY stateChanged)
    /// The signed-in profile's fields (id, fullName, email, phone, role, isActive, darkMode,
    /// notificationsEnabled, clinicId); empty when signed out.
    Q_PROPERTY(QVariantMap profile READ profileMap NOTIFY stateChanged)

public:
    /// Starts the session restore at once; the state is busy until it ends.
    AuthNotifier(
        std::shared_ptr<AuthRepository> repository, ProviderContainer *container, QObject *parent = nullptr);
    ~AuthNotifier() override;

    [[nodiscard]] const AuthState &state() const { return _state; }
    [[nodiscard]] bool busy() const { return _state.isLoading; }
    [[nodiscard]] QString error() const { return _state.errorText(); }
    [[nodiscard]] bool signedIn() const { return _state.signedIn(); }
    [[nodiscard]] bool dataLocked() const { return _state.dataLocked; }
    [[nodiscard]] QVariantMap profileMap() const;

    QCoro::Task<void> login(QString email, QString password, bool rememberMe);
    QCoro::Task<void> signUp(QString email, QString password, QString fullName,
        std::optional<QString> clinicName, std::optional<QString> inviteCode, std::optional<QString> phone);
    /// Refused (false) while changes are pending unless discardUnsynced; true when signed out.
    QCoro::Task<bool> logout(bool discardUnsynced = false);
    QCoro::Task<bool> updateProfile(ProfileChanges changes);
    QCoro::Task<bool> changePassword(QString newPassword);

    /// The same operations for screens; the outcome is in the state (and in the signals below).
    Q_INVOKABLE void signIn(const QString &email, const QString &password, bool rememberMe = true);
    /// An empty clinic name or invite code counts as not given: a clinic name creates a clinic.
    Q_INVOKABLE void signUp(const QString &email, const QString &password, const QString &fullName,
        const QString &clinicName, const QString &inviteCode, const QString &phone);
    Q_INVOKABLE void signOut(bool discardUnsynced = false);
    /// Keys "darkMode", "fullName", "phone"; those present are changed.
    Q_INVOKABLE void requestUpdateProfile(const QVariantMap &changes);
    Q_INVOKABLE void requestChangePassword(const QString &newPassword);
    /// Only while the data is locked, after the user has confirmed: moves the locked file and
    /// everything beside it into a kept folder (lockedDataMoved gives its path), then starts
    /// again over a new, empty database that the backend fills.
    QCoro::Task<std::optional<QString>> moveLockedDataAside();
    Q_INVOKABLE void requestMoveLockedDataAside();

Q_SIGNALS:
    void stateChanged();
    void signOutFinished(bool signedOut);
    /// A sign-out that failed (the server could not be reached, say): why, as users read it.
    /// The user stays signed in.
    void signOutFailed(const QString &message);
    void updateProfileFinished(bool saved);
    void changePasswordFinished(bool changed);
    /// The locked data is kept, unchanged, in this folder.
    void lockedDataMoved(const QString &folder);
    void moveLockedDataAsideFailed(const QString &message);

private:
    void setState(AuthState state);
    QCoro::Task<void> restore();
    /// The end of a sign-in or sign-up: signed in, or signed out with the error. The repository
    /// is kept alive while the operation runs over it.
    QCoro::Task<void> finishSignIn(
        std::shared_ptr<AuthRepository> repository, QCoro::Task<UserProfile> operation);
    void startLabFileSweep();
    /// After a change whose answer never came: reads the profile again until the backend
    /// answers, so that what shows is what it stores.
    QCoro::Task<void> _rereadProfile();

    std::shared_ptr<AuthRepository> _repository;
    QPointer<ProviderContainer> _container;
    AuthState _state;
    bool _rereading = false;
};

} // namespace tovira
