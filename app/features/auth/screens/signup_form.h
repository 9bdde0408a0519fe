#pragma once

#include "features/auth/screens/auth_form.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// The sign-up page's form. "Create" asks for a clinic name and a WhatsApp number, "join"
/// for an invite code; only the fields of the chosen way are checked and sent.
class SignupForm : public tovira::AuthForm
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool createClinic READ createClinic WRITE setCreateClinic NOTIFY createClinicChanged)
    Q_PROPERTY(QString fullName MEMBER _fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER _email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER _password NOTIFY fieldsChanged)
    Q_PROPERTY(QString clinicName MEMBER _clinicName NOTIFY fieldsChanged)
    Q_PROPERTY(QString inviteCode MEMBER _inviteCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString whatsApp MEMBER _whatsApp NOTIFY fieldsChanged)
    Q_PROPERTY(QString fullNameError READ fullNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString clinicNameError READ clinicNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString whatsAppError READ whatsAppError NOTIFY errorsChanged)
    Q_PROPERTY(QString inviteCodeError READ inviteCodeError NOTIFY errorsChanged)

public:
    explicit SignupForm(QObject *parent = nullptr);

    [[nodiscard]] bool createClinic() const { return _createClinic; }
    /// Switches between creating and joining; refused while a sign-up runs.
    void setCreateClinic(bool create);
    [[nodiscard]] QString fullNameError() const { return _fullNameError; }
    [[nodiscard]] QString emailError() const { return _emailError; }
    [[nodiscard]] QString passwordError() const { return _passwordError; }
    [[nodiscard]] QString clinicNameError() const { return _clinicNameError; }
    [[nodiscard]] QString whatsAppError() const { return _whatsAppError; }
    [[nodiscard]] QString inviteCodeError() const { return _inviteCodeError; }
    [[nodiscard]] QString errorText() const override;

    /// Checks the fields of the chosen way; when they pass, starts the sign-up. Returns
    /// whether it was started.
    Q_INVOKABLE bool submit();

Q_SIGNALS:
    void createClinicChanged();
    void fieldsChanged();
    void errorsChanged();

private:
    void holderStateChanged() override;
    void holderReplaced(AuthNotifier *auth, bool arriving) override;

    // The holder's error when this page opened: it belongs to the sign-in page (a failed
    // sign-in), not to this form, so it is not shown here until the holder changes.
    std::optional<QString> _errorOnArrival;
    bool _createClinic = true;
    QString _fullName;
    QString _email;
    QString _password;
    QString _clinicName;
    QString _inviteCode;
    QString _whatsApp;
    QString _fullNameError;
    QString _emailError;
    QString _passwordError;
    QString _clinicNameError;
    QString _whatsAppError;
    QString _inviteCodeError;
};

} // namespace tovira
