#include "features/settings/screens/change_password_form.h"

#include "core/utils/validators.h"
#include "features/auth/providers/auth_notifier.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

void ChangePasswordForm::start(std::shared_ptr<AuthNotifier> auth)
{
    _auth = auth;
    _password.clear();
    _confirmation.clear();
    _passwordError.clear();
    _confirmationError.clear();
    Q_EMIT fieldsChanged();
    open();
}

void ChangePasswordForm::save()
{
    if (_saving)
        return;
    const auto check = [](const QString &text) { return Validators::password(text).value_or(QString()); };
    if (checkTypedTwice(_password, _confirmation, check, u"Passwords do not match."_s, _passwordError,
            _confirmationError))
        _save();
}

QCoro::Task<void> ChangePasswordForm::_save()
{
    QPointer<ChangePasswordForm> self(this);
    const std::shared_ptr<AuthNotifier> auth = _auth.lock();
    if (!auth)
        co_return;
    beginSave();
    // Sent as typed: spaces are part of a password.
    auto changing = auth->changePassword(_password);
    const bool changed = co_await std::move(changing);
    if (self)
        endSave(changed, u"Password changed."_s, auth->error());
}

} // namespace tovira
