#pragma once

#include "features/auth/screens/auth_state_view.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// The sign-up page's form. "Create" asks for a clinic name and a WhatsApp number, "join"
/// for an invite code; only the fields of the chosen way are checked and sent.
class SignupForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::AuthNotifier *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(bool createClinic READ createClinic WRITE setCreateClinic NOTIFY createClinicChanged)
    Q_PROPERTY(QString fullName MEMBER _fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER _email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER _password NOTIFY fieldsChanged)
    Q_PROPERTY(QString clinicName MEMBER _clinicName NOTIFY fieldsChanged)
    Q_PROPERTY(QString inviteCode MEMBER _inviteCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString whatsApp MEMBER _whatsApp NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(QString fullNameError READ fullNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString clinicNameError READ clinicNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString whatsAppError READ whatsAppError NOTIFY errorsChanged)
    Q_PROPERTY(QString inviteCodeError READ inviteCodeError NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY authStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY authStateChanged)

public:
    explicit SignupForm(QObject *parent = nullptr);

    [[nodiscard]] AuthNotifier *auth() const { return _authView.auth(); }
    void setAuth(AuthNotifier *auth);
    [[nodiscard]] bool createClinic() const { return _createClinic; }
    /// Switches between creating and joining; refused while a sign-up runs.
    void setCreateClinic(bool create);
    [[nodiscard]] bool passwordHidden() const { return _passwordHidden; }
    [[nodiscard]] QString fullNameError() const { return _fullNameError; }
    [[nodiscard]] QString emailError() const { return _emailError; }
    [[nodiscard]] QString passwordError() const { return _passwordError; }
    [[nodiscard]] QString clinicNameError() const { return _clinicNameError; }
    [[nodiscard]] QString whatsAppError() const { return _whatsAppError; }
    [[nodiscard]] QString inviteCodeError() const { return _inviteCodeError; }
    [[nodiscard]] bool busy() const { return _authView.busy(); }
    [[nodiscard]] QString errorText() const;

    /// Checks the fields of the chosen way; when they pass, starts the sign-up. Returns
    /// whether it was started.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void togglePasswordHidden();

Q_SIGNALS:
    void authChanged();
    void createClinicChanged();
    void fieldsChanged();
    void passwordHiddenChanged();
    void errorsChanged();
    void authStateChanged();

private:
    AuthStateView _authView;
    // The holder's error when this page opened: it belongs to the sign-in page (a failed
    // sign-in), not to this form, so it is not shown here until the holder changes.
    std::optional<QString> _errorOnArrival;
    bool _createClinic = true;
    bool _passwordHidden = true;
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
