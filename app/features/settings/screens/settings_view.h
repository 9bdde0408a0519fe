#pragma once

#include "features/settings/screens/app_lock_pin_form.h"
#include "features/settings/screens/change_password_form.h"
#include "features/settings/screens/edit_profile_form.h"
#include "features/settings/screens/staff_row_model.h"
#include "models/clinic.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/provider_value.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tovira {

class AppLockNotifier;
class AuthNotifier;

/// The settings page: the signed-in user's profile card and tiles (profile, app lock,
/// password, dark mode) with their three dialogs, and for an admin the clinic card (invite
/// code: copy, regenerate) and the staff card (role and access of each member).
class SettingsView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY profileChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY profileChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY profileChanged)
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY profileChanged)
    Q_PROPERTY(bool pinEnabled READ pinEnabled NOTIFY lockChanged)
    Q_PROPERTY(QString appLockSubtitle READ appLockSubtitle NOTIFY lockChanged)
    Q_PROPERTY(tovira::EditProfileForm *profileDialog READ profileDialog CONSTANT)
    Q_PROPERTY(tovira::AppLockPinForm *pinDialog READ pinDialog CONSTANT)
    Q_PROPERTY(tovira::ChangePasswordForm *passwordDialog READ passwordDialog CONSTANT)
    /// Whether the clinic card is shown: only with a loaded clinic.
    Q_PROPERTY(bool clinicShown READ clinicShown NOTIFY clinicChanged)
    Q_PROPERTY(QString clinicName READ clinicName NOTIFY clinicChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY clinicChanged)
    Q_PROPERTY(tovira::StaffRowModel *staff READ staff CONSTANT)
    /// Only the first read of the list shows the spinner; a reload keeps the rows.
    Q_PROPERTY(bool staffLoading READ staffLoading NOTIFY staffStatusChanged)
    /// "Failed to load staff: <why>" when the list cannot be read; else empty.
    Q_PROPERTY(QString staffFailure READ staffFailure NOTIFY staffStatusChanged)
    Q_PROPERTY(bool staffEmpty READ staffEmpty NOTIFY staffStatusChanged)
    /// While a new invite code is asked of the backend.
    Q_PROPERTY(bool inviteRegenerating READ inviteRegenerating NOTIFY adminActionsChanged)
    /// While a staff member's role or access change waits on the backend.
    Q_PROPERTY(bool staffChanging READ staffChanging NOTIFY adminActionsChanged)
    /// While the dark-mode choice waits on the backend.
    Q_PROPERTY(bool darkModeSaving READ darkModeSaving NOTIFY darkModeSavingChanged)

public:
    explicit SettingsView(QObject *parent = nullptr);
    ~SettingsView() override;

    [[nodiscard]] bool hasProfile() const;
    [[nodiscard]] QString fullName() const;
    [[nodiscard]] QString email() const;
    [[nodiscard]] QString roleLabel() const;
    [[nodiscard]] QString avatarLetter() const;
    [[nodiscard]] bool isAdmin() const;
    [[nodiscard]] bool darkMode() const;
    [[nodiscard]] bool pinEnabled() const;
    [[nodiscard]] QString appLockSubtitle() const;
    [[nodiscard]] EditProfileForm *profileDialog() { return &_profileDialog; }
    [[nodiscard]] AppLockPinForm *pinDialog() { return &_pinDialog; }
    [[nodiscard]] ChangePasswordForm *passwordDialog() { return &_passwordDialog; }
    [[nodiscard]] bool clinicShown() const;
    [[nodiscard]] QString clinicName() const;
    [[nodiscard]] QString inviteCode() const;
    [[nodiscard]] StaffRowModel *staff() { return &_staff; }
    [[nodiscard]] bool staffLoading() const;
    [[nodiscard]] QString staffFailure() const;
    [[nodiscard]] bool staffEmpty() const;
    [[nodiscard]] bool inviteRegenerating() const;
    [[nodiscard]] bool staffChanging() const;
    [[nodiscard]] bool darkModeSaving() const { return _darkModeSaving; }

    Q_INVOKABLE void openEditProfile();
    Q_INVOKABLE void openAppLock();
    Q_INVOKABLE void openChangePassword();
    /// Asks first, then removes the signed-in user's PIN.
    Q_INVOKABLE void disableAppLock();
    /// Sends the choice; the switch follows the stored profile, not this call. One at a time.
    Q_INVOKABLE void setDarkMode(bool dark);
    Q_INVOKABLE void copyInviteCode();
    /// Asks first, then gives the clinic a new invite code.
    Q_INVOKABLE void regenerateInviteCode();
    /// roleIndex: the drop-down's place (0 Admin, 1 Doctor, 2 Receptionist).
    Q_INVOKABLE void changeStaffRole(int row, int roleIndex);
    Q_INVOKABLE void changeStaffActive(int row, bool active);

Q_SIGNALS:
    void profileChanged();
    void lockChanged();
    void clinicChanged();
    void staffStatusChanged();
    void adminActionsChanged();
    void darkModeSavingChanged();
    void profileDialogRequested();
    void pinDialogRequested();
    void passwordDialogRequested();

private:
    void bindContainer(ProviderContainer *container) override;
    void _followAuth(std::shared_ptr<AuthNotifier> auth);
    void _followLock(std::shared_ptr<AppLockNotifier> lock);
    void _profileUpdated();
    void _followAdminAction(std::shared_ptr<ActionNotifier> holder, std::shared_ptr<ActionNotifier> &followed,
        QMetaObject::Connection &connection);
    [[nodiscard]] const UserProfile *_profile() const;
    [[nodiscard]] std::optional<Clinic> _clinic() const;
    QCoro::Task<void> _disableAppLock(QString userId);
    QCoro::Task<void> _confirmRegenerateInviteCode(QString clinicId);
    QCoro::Task<void> _changeStaff(bool roleChange, QString memberId, UserRole role, bool active);
    QCoro::Task<void> _saveDarkMode(bool dark);

    std::shared_ptr<AuthNotifier> _auth;
    std::shared_ptr<AppLockNotifier> _lock;
    QMetaObject::Connection _authConnection;
    QMetaObject::Connection _lockConnection;
    std::shared_ptr<ActionNotifier> _clinicAction;
    std::shared_ptr<ActionNotifier> _staffAction;
    QMetaObject::Connection _clinicActionConnection;
    QMetaObject::Connection _staffActionConnection;
    EditProfileForm _profileDialog;
    AppLockPinForm _pinDialog;
    ChangePasswordForm _passwordDialog;
    ProviderValue _clinicValue;
    StaffRowModel _staff;
    bool _adminCardsBound = false;
    bool _staffEverLoaded = false;
    bool _darkModeSaving = false;
};

} // namespace tovira
