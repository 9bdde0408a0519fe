#pragma once

#include "features/settings/screens/settings_dialog_form.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tovira {

class AuthNotifier;

/// The change-password dialog: the new password twice, their checks, and the change through
/// the session state holder. The current password is not asked for: the user is signed in and
/// past the lock.
class ChangePasswordForm : public SettingsDialogForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings page.")
    Q_PROPERTY(QString password MEMBER _password NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation MEMBER _confirmation NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY stateChanged)

public:
    using SettingsDialogForm::SettingsDialogForm;

    void start(std::shared_ptr<AuthNotifier> auth);
    [[nodiscard]] QString passwordError() const { return _passwordError; }
    [[nodiscard]] QString confirmationError() const { return _confirmationError; }

private:
    bool checkFields() override;
    QCoro::Task<void> submit() override;

    std::weak_ptr<AuthNotifier> _auth;
    QString _password, _confirmation, _passwordError, _confirmationError;
};

} // namespace tovira
