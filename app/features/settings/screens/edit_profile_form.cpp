/*
 * Fills, checks and sends the edit-profile dialog's two texts: start copies in the given values
 * and opens the dialog, checkFields decides whether the base's save goes on, and submit passes the
 * trimmed texts to updateProfile.
 */
#include "features/settings/screens/edit_profile_form.h"

#include "core/utils/validators.h"
#include "features/auth/providers/auth_notifier.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

void EditProfileForm::start(std::shared_ptr<AuthNotifier> auth, const QString &fullName, const QString &phone)
{
    _auth = auth;
    _fullName = fullName;
    _phone = phone;
    _nameError.clear();
    // Announced before open, so the bound fields already hold the new texts when the dialog shows.
    Q_EMIT fieldsChanged();
    open();
}

bool EditProfileForm::checkFields()
{
    _nameError = Validators::required(_fullName, u"Full name"_s).value_or(QString());
    Q_EMIT stateChanged();
    return _nameError.isEmpty();
}

QCoro::Task<void> EditProfileForm::submit()
{
    // An emptied phone is sent too: it stores an empty phone.
    return saveThroughAuth(
        _auth,
        [this](AuthNotifier &auth) {
            return auth.updateProfile({ .fullName = _fullName.trimmed(), .phone = _phone.trimmed() });
        },
        u"Profile updated."_s);
}

} // namespace tovira
