#pragma once

#include "features/settings/screens/settings_dialog_form.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tovira {

class AppLockNotifier;

/// The dialog that sets or changes the app lock PIN: two fields that keep digits only, at most
/// six of them, their checks, and the save through the lock state holder. The current PIN is
/// not asked for: the application is already unlocked by its user.
class AppLockPinForm : public SettingsDialogForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings page.")
    Q_PROPERTY(QString title READ title NOTIFY fieldsChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    Q_PROPERTY(QString pinError READ pinError NOTIFY stateChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY stateChanged)

public:
    explicit AppLockPinForm(QObject *parent = nullptr);

    /// The user and whether a PIN exists are taken now, for the life of this opening.
    void start(std::shared_ptr<AppLockNotifier> lock, const QString &userId, bool pinExists);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString pin() const { return _pin; }
    [[nodiscard]] QString confirmation() const { return _confirmation; }
    [[nodiscard]] QString pinError() const { return _pinError; }
    [[nodiscard]] QString confirmationError() const { return _confirmationError; }
    void setPin(const QString &text);
    void setConfirmation(const QString &text);

    /// The digits of a typed or pasted text, the first six only.
    [[nodiscard]] static QString pinDigits(const QString &text);

private:
    bool checkFields() override;
    QCoro::Task<void> submit() override;
    void _setDigits(QString &field, const QString &text);

    std::weak_ptr<AppLockNotifier> _lock;
    QString _userId;
    bool _pinExisted = false;
    QString _pin, _confirmation, _pinError, _confirmationError;
};

} // namespace tovira
