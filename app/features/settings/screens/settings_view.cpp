/*
 * Feeds the settings page from the current auth and lock holders and, for an admin, from the
 * clinic and staff providers. bindContainer starts following the holders; each auth change then
 * passes through _profileUpdated, which refreshes the profile properties and binds the admin cards
 * once. The getters compute their answer from the followed state, so QML reads them again only
 * after the matching changed signal. Actions that wait on a question or the backend are
 * coroutines: they take their arguments by value and guard the page with a QPointer, because it
 * can be destroyed before the answer comes.
 */
#include "features/settings/screens/settings_view.h"

#include "core/utils/notifying_setter.h"

#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "features/auth/providers/auth_providers.h"
#include "features/dashboard/screens/dashboard_view.h"
#include "features/security/providers/app_lock_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "features/settings/providers/staff_providers.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/shell_service_providers.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/platform_ui_providers.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettingsScreen, "tovira.screens.settings")

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Packs the clinic into a map for _clinicValue, and _clinic() unpacks it, so the three keys must
// match in both places. No clinic gives an invalid QVariant, which _clinic() reads as an empty
// map.
QVariant clinicValue(const std::optional<Clinic> &clinic)
{
    if (!clinic)
        return {};
    return QVariantMap { { u"id"_s, clinic->fields().id }, { u"name"_s, clinic->fields().name },
        { u"inviteCode"_s, clinic->fields().inviteCode } };
}

} // namespace

SettingsView::SettingsView(QObject *parent)
    : ContainerBound(parent)
{
    connect(&_clinicValue, &ProviderValue::valueChanged, this, &SettingsView::clinicChanged);
    connect(&_staff, &RecordListModel::statusChanged, this, [this] {
        // Set by the first load that ends without an error and not reset afterwards, so
        // staffLoading stays false on later reloads.
        if (!_staff.loading() && _staff.errorMessage().isEmpty())
            _staffEverLoaded = true;
        Q_EMIT staffStatusChanged();
    });
    // The count decides staffEmpty, so a change of rows alone must announce the staff status too.
    connect(&_staff, &RecordListModel::countChanged, this, &SettingsView::staffStatusChanged);
}

void SettingsView::bindContainer(ProviderContainer *container)
{
    // The dialogs get the container even when it is null, so that they do not keep using one the
    // page has left.
    for (RecordDialogForm *form :
        std::initializer_list<RecordDialogForm *> { &_profileDialog, &_pinDialog, &_passwordDialog })
        form->setContainer(container);
    if (!container) {
        _followAuth(nullptr);
        _followLock(nullptr);
        return;
    }
    // Sign-out replaces both holders; the page follows whichever is current.
    keep(container->listen(
        authProvider, [this](const std::shared_ptr<AuthNotifier> &auth) { _followAuth(auth); }, true));
    keep(container->listen(
        appLockProvider, [this](const std::shared_ptr<AppLockNotifier> &lock) { _followLock(lock); }, true));
}

SettingsView::~SettingsView()
{
    // QObject's own destructor would cut these connections only after this class's members are
    // gone; cutting them here keeps a holder's signal from reaching a half-destroyed page.
    disconnect(_authConnection);
    disconnect(_lockConnection);
    disconnect(_clinicActionConnection);
    disconnect(_staffActionConnection);
}

void SettingsView::_followAuth(std::shared_ptr<AuthNotifier> auth)
{
    // The old holder is let go first, or its later changes would still refresh this page. With
    // null, _auth is empty and the profile getters fall back to their empty answers.
    disconnect(_authConnection);
    _auth = std::move(auth);
    if (_auth)
        _authConnection
            = connect(_auth.get(), &AuthNotifier::stateChanged, this, &SettingsView::_profileUpdated);
    _profileUpdated();
}

void SettingsView::_followLock(std::shared_ptr<AppLockNotifier> lock)
{
    disconnect(_lockConnection);
    _lock = std::move(lock);
    if (_lock)
        _lockConnection
            = connect(_lock.get(), &AppLockNotifier::stateChanged, this, &SettingsView::lockChanged);
    // Announced for a null or new holder as well, because pinEnabled may differ without any signal
    // from the holder itself.
    Q_EMIT lockChanged();
}

void SettingsView::_profileUpdated()
{
    const UserProfile *profile = _profile();
    // Without a profile the id is empty, which marks no staff row as the user's own.
    _staff.setSignedInUserId(profile ? profile->fields().id : QString());
    // The clinic and staff are read from the backend only for an admin, who alone sees them.
    if (isAdmin() && !_adminCardsBound && container()) {
        // This method runs on each auth state change; without the flag every pass would bind the
        // cards and listen again.
        _adminCardsBound = true;
        bindValue(*container(), currentClinicProvider, &_clinicValue, clinicValue);
        bindListModel(*container(), staffListProvider, &_staff);
        // The holders outlive the page: what they wait on shows while this page is open.
        keep(container()->listen(
            clinicActionProvider,
            [this](const std::shared_ptr<ClinicNotifier> &holder) {
                _followAdminAction(holder, _clinicAction, _clinicActionConnection);
            },
            true));
        keep(container()->listen(
            staffActionProvider,
            [this](const std::shared_ptr<StaffActionNotifier> &holder) {
                _followAdminAction(holder, _staffAction, _staffActionConnection);
            },
            true));
    }
    Q_EMIT profileChanged();
}

// Serves the clinic and the staff holder alike: the caller passes the member pair to update by
// reference. One signal covers both, so QML reads inviteRegenerating and staffChanging again
// whichever of them changed.
void SettingsView::_followAdminAction(std::shared_ptr<ActionNotifier> holder,
    std::shared_ptr<ActionNotifier> &followed, QMetaObject::Connection &connection)
{
    disconnect(connection);
    followed = std::move(holder);
    if (followed)
        connection = connect(followed.get(), &ActionNotifier::stateChanged, this, &SettingsView::adminActionsChanged);
    Q_EMIT adminActionsChanged();
}

bool SettingsView::inviteRegenerating() const
{
    return _clinicAction && _clinicAction->isLoading();
}

bool SettingsView::staffChanging() const
{
    return _staffAction && _staffAction->isLoading();
}

const UserProfile *SettingsView::_profile() const
{
    // Points into the holder's state and is null without a holder or a profile. Use it at once and
    // do not keep it across a co_await; the coroutines get the copied id instead.
    return _auth && _auth->state().profile ? &*_auth->state().profile : nullptr;
}

bool SettingsView::hasProfile() const
{
    return _profile() != nullptr;
}

QString SettingsView::fullName() const
{
    return _profile() ? _profile()->fields().fullName : QString();
}

QString SettingsView::email() const
{
    return _profile() ? _profile()->fields().email : QString();
}

QString SettingsView::roleLabel() const
{
    // The namespace is needed: inside the class the plain name finds this member, not the free
    // function.
    return _profile() ? tovira::roleLabel(_profile()->fields().role) : QString();
}

QString SettingsView::avatarLetter() const
{
    const QString name = fullName();
    // "maria" gives "M"; an empty name, also the case without a profile, gives "?".
    return name.isEmpty() ? u"?"_s : name.left(1).toUpper();
}

bool SettingsView::isAdmin() const
{
    return _profile() && _profile()->fields().role == UserRole::admin;
}

bool SettingsView::darkMode() const
{
    return _profile() && _profile()->fields().darkMode;
}

bool SettingsView::pinEnabled() const
{
    return _lock && _lock->enabled();
}

QString SettingsView::appLockSubtitle() const
{
    return pinEnabled() ? u"PIN required when the app reopens"_s
                        : u"Protect patient data with a 6-digit PIN"_s;
}

std::optional<Clinic> SettingsView::_clinic() const
{
    const QVariantMap map = _clinicValue.value().toMap();
    // An empty map is the only sign of a missing clinic; a clinic with empty texts still has its
    // three keys and counts as shown.
    if (map.isEmpty())
        return std::nullopt;
    return Clinic({ .id = map.value(u"id"_s).toString(),
        .name = map.value(u"name"_s).toString(),
        .inviteCode = map.value(u"inviteCode"_s).toString() });
}

bool SettingsView::clinicShown() const
{
    return _clinic().has_value();
}

QString SettingsView::clinicName() const
{
    const auto clinic = _clinic();
    return clinic ? clinic->fields().name : QString();
}

QString SettingsView::inviteCode() const
{
    const auto clinic = _clinic();
    return clinic ? clinic->fields().inviteCode : QString();
}

bool SettingsView::staffLoading() const
{
    // The error test lets staffFailure take over from the spinner when the first read fails.
    return !_staffEverLoaded && _staff.loading() && _staff.errorMessage().isEmpty();
}

QString SettingsView::staffFailure() const
{
    return _staff.errorMessage().isEmpty() ? QString() : u"Failed to load staff: "_s + _staff.errorMessage();
}

bool SettingsView::staffEmpty() const
{
    // Requires one finished load, so a list that has no rows yet because it was not read is not
    // called empty.
    return _staffEverLoaded && _staff.count() == 0 && _staff.errorMessage().isEmpty();
}

void SettingsView::openEditProfile()
{
    if (!_profile())
        return;
    // The form is filled before the signal asks for the dialog. A profile without a phone starts
    // with an empty phone field.
    _profileDialog.start(
        _auth, _profile()->fields().fullName, _profile()->fields().phone.value_or(QString()));
    Q_EMIT profileDialogRequested();
}

void SettingsView::openAppLock()
{
    if (!_profile())
        return;
    // The form gets the PIN state as it is at this moment, along with the id of the user it
    // belongs to.
    _pinDialog.start(_lock, _profile()->fields().id, pinEnabled());
    Q_EMIT pinDialogRequested();
}

void SettingsView::openChangePassword()
{
    if (!_profile())
        return;
    _passwordDialog.start(_auth);
    Q_EMIT passwordDialogRequested();
}

void SettingsView::disableAppLock()
{
    if (_profile())
        _disableAppLock(_profile()->fields().id);
}

QCoro::Task<void> SettingsView::_disableAppLock(QString userId)
{
    QPointer<SettingsView> self(this);
    auto asking = serviceIn(container(), dialogHostProvider)
                      .confirm(u"Disable app lock?"_s,
                          u"The app will no longer ask for a PIN after it is backgrounded."_s, u"Disable"_s);
    const bool confirmed = co_await std::move(asking);
    // The order matters: _lock belongs to the page, so it may be read only once self is known to
    // be alive. The holder can also have gone while the question was open.
    if (!confirmed || !self || !_lock)
        co_return;
    // The local copy keeps the holder alive through the removal, even if the page is destroyed or
    // _followLock swaps _lock.
    const std::shared_ptr<AppLockNotifier> lock = _lock;
    try {
        co_await lock->disable(userId);
    } catch (...) {
        // Left unreported on the page, as intended; the log keeps it.
        qCWarning(lcSettingsScreen) << "Removing the PIN failed:" << failureText(std::current_exception());
        co_return;
    }
    if (self)
        serviceIn(container(), snackBarProvider).show(u"App lock disabled."_s);
}

void SettingsView::setDarkMode(bool dark)
{
    if (_auth && !_darkModeSaving)
        _saveDarkMode(dark);
}

QCoro::Task<void> SettingsView::_saveDarkMode(bool dark)
{
    QPointer<SettingsView> self(this);
    const std::shared_ptr<AuthNotifier> auth = _auth;
    // Raised before the call, so setDarkMode ignores another choice until the answer; it is
    // lowered below on success and failure alike.
    setNotifying(this, _darkModeSaving, true, &SettingsView::darkModeSavingChanged);
    ProfileChanges wanted;
    // Only this field is assigned, while the profile dialog sends the name and phone in its own
    // call.
    wanted.darkMode = dark;
    auto saving = auth->updateProfile(wanted);
    const bool saved = co_await std::move(saving);
    if (!self)
        co_return;
    setNotifying(this, _darkModeSaving, false, &SettingsView::darkModeSavingChanged);
    // The switch stays on the stored choice; the user is told why it did not move.
    if (!saved && container() && !auth->state().errorText().isEmpty())
        serviceIn(container(), snackBarProvider).show(auth->state().errorText());
}

void SettingsView::copyInviteCode()
{
    // The code is copied once, so the text written and the text compared with the clipboard below
    // are the same.
    const QString code = inviteCode();
    if (code.isEmpty())
        return;
    Clipboard &clipboard = serviceIn(container(), clipboardProvider);
    clipboard.setText(code);
    // Said only when the clipboard took the text: another program may hold it, or none runs.
    serviceIn(container(), snackBarProvider)
        .show(clipboard.text() == code ? u"Invite code copied."_s : u"Could not copy the invite code."_s);
}

void SettingsView::regenerateInviteCode()
{
    const auto clinic = _clinic();
    if (clinic)
        _confirmRegenerateInviteCode(clinic->fields().id);
}

QCoro::Task<void> SettingsView::_confirmRegenerateInviteCode(QString clinicId)
{
    QPointer<SettingsView> self(this);
    auto asking
        = serviceIn(container(), dialogHostProvider)
              .confirm(u"Regenerate Invite Code?"_s,
                  u"The old code will stop working immediately. Anyone you already shared it with will need the new one to join."_s,
                  u"Regenerate"_s);
    const bool confirmed = co_await std::move(asking);
    // The container is tested again because the page can lose it while the question is open.
    if (!confirmed || !self || !container())
        co_return;
    const std::shared_ptr<ClinicNotifier> notifier = container()->read(clinicActionProvider);
    const bool regenerated = co_await notifier->regenerateInviteCode(clinicId);
    if (!self)
        co_return;
    // The local notifier keeps its holder alive until this read. The holder's own failure text
    // wins, and the general message stands in when it is empty.
    const QString failure = notifier->errorText();
    serviceIn(container(), snackBarProvider)
        .show(regenerated           ? u"Invite code regenerated."_s
                : failure.isEmpty() ? u"Something went wrong."_s
                                    : failure);
}

void SettingsView::changeStaffRole(int row, int roleIndex)
{
    // Both numbers come from QML, so they are checked before the row is read and the cast made:
    // with three roles, an index of -1 or 3 is ignored.
    if (row < 0 || row >= _staff.rowCount() || roleIndex < 0 || roleIndex > int(UserRole::receptionist))
        return;
    const UserProfile &member = _staff.records().at(row);
    const auto role = UserRole(roleIndex);
    // Picking the role the member already has sends nothing.
    if (role == member->role)
        return;
    _changeStaff(true, member->id, role, member->isActive);
}

void SettingsView::changeStaffActive(int row, bool active)
{
    if (row < 0 || row >= _staff.rowCount())
        return;
    const UserProfile &member = _staff.records().at(row);
    // The current role only fills the parameter; with roleChange false, _changeStaff sends just
    // the access flag.
    _changeStaff(false, member->id, member->role, active);
}

QCoro::Task<void> SettingsView::_changeStaff(bool roleChange, QString memberId, UserRole role, bool active)
{
    QPointer<SettingsView> self(this);
    if (!container())
        co_return;
    const std::shared_ptr<StaffActionNotifier> notifier = container()->read(staffActionProvider);
    bool changed = false;
    if (roleChange) {
        auto updating = notifier->updateRole(memberId, role);
        changed = co_await std::move(updating);
    } else {
        auto switching = notifier->setActive(memberId, active);
        changed = co_await std::move(switching);
    }
    // Success says nothing here; only a failure reaches the snack bar, and only while the page
    // still exists.
    if (changed || !self)
        co_return;
    const QString failure = notifier->errorText();
    // The holder's text comes first. When it is empty, roleChange picks which of the two fallbacks
    // names the failed change.
    serviceIn(container(), snackBarProvider)
        .show(!failure.isEmpty() ? failure
                : roleChange     ? u"Failed to update role."_s
                                 : u"Failed to update status."_s);
}

} // namespace tovira
