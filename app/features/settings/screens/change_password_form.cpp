/*
 * Sets a new password typed twice. A use begins with start(), which empties the fields and opens
 * the dialog; checkFields tests the two entries and submit sends the first through the auth
 * notifier.
 */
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

bool ChangePasswordForm::checkFields()
{
    // The validator gives no value for a good password, which becomes the empty error text here.
    const auto check = [](const QString &text) { return Validators::password(text).value_or(QString()); };
    return checkTypedTwice(
        _password, _confirmation, check, u"Passwords do not match."_s, _passwordError, _confirmationError);
}

QCoro::Task<void> ChangePasswordForm::submit()
{
    // Sent as typed: spaces are part of a password.
    return saveThroughAuth(
        _auth, [this](AuthNotifier &auth) { return auth.changePassword(_password); }, u"Password changed."_s);
}

} // namespace tovira
