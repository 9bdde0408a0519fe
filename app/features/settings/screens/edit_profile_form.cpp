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
    Q_EMIT fieldsChanged();
    open();
}

void EditProfileForm::save()
{
    if (_saving)
        return;
    _nameError = Validators::required(_fullName, u"Full name"_s).value_or(QString());
    Q_EMIT stateChanged();
    if (!_nameError.isEmpty())
        return;
    _save();
}

QCoro::Task<void> EditProfileForm::_save()
{
    QPointer<EditProfileForm> self(this);
    const std::shared_ptr<AuthNotifier> auth = _auth.lock();
    if (!auth)
        co_return;
    beginSave();
    // An emptied phone is sent too: it stores an empty phone.
    auto saving = auth->updateProfile({ .fullName = _fullName.trimmed(), .phone = _phone.trimmed() });
    const bool saved = co_await std::move(saving);
    if (self)
        endSave(saved, u"Profile updated."_s, auth->error());
}

} // namespace tovira
