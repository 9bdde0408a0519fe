#pragma once

#include "features/settings/screens/settings_dialog_form.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tovira {

class AuthNotifier;

/// The edit-profile dialog: full name and phone, the name check, and the save through the
/// session state holder (which sends it to the backend). Each opening starts from the profile.
class EditProfileForm : public SettingsDialogForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings page.")
    Q_PROPERTY(QString fullName MEMBER _fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER _phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)

public:
    using SettingsDialogForm::SettingsDialogForm;

    void start(std::shared_ptr<AuthNotifier> auth, const QString &fullName, const QString &phone);
    [[nodiscard]] QString nameError() const { return _nameError; }

private:
    bool checkFields() override;
    QCoro::Task<void> submit() override;

    std::weak_ptr<AuthNotifier> _auth;
    QString _fullName, _phone, _nameError;
};

} // namespace tovira
