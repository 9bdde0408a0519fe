/*
 * Takes a new PIN typed twice and saves it through the lock notifier. A use begins with start(),
 * which resets the fields, records the user and whether a PIN exists, and opens the dialog. Typed
 * text is then cut down to digits by _setDigits, checkFields tests the pair, and submit saves the
 * PIN for the recorded user.
 */
#include "features/settings/screens/app_lock_pin_form.h"

#include "features/security/providers/app_lock_notifier.h"
#include "platform/providers/provider.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// An empty result means the PIN is accepted; "12345" gives the message.
QString pinCheck(const QString &text)
{
    static const QRegularExpression sixDigits(u"^\\d{6}$"_s);
    return sixDigits.match(text).hasMatch() ? QString() : u"Enter exactly 6 digits."_s;
}

} // namespace

AppLockPinForm::AppLockPinForm(QObject *parent)
    : SettingsDialogForm(parent)
{
    // The typed PINs go with the dialog, whichever way it closes.
    const auto release = [this] {
        // When both signals come for one closing, the second finds the fields empty and emits
        // nothing.
        if (_shown || (_pin.isEmpty() && _confirmation.isEmpty()))
            return;
        _pin.clear();
        _confirmation.clear();
        Q_EMIT fieldsChanged();
    };
    connect(this, &RecordDialogForm::shownChanged, this, release);
    connect(this, &RecordDialogForm::closeRequested, this, release);
}

void AppLockPinForm::start(std::shared_ptr<AppLockNotifier> lock, const QString &userId, bool pinExists)
{
    // Held weakly: an open dialog does not keep the notifier alive, and submit() does nothing once
    // it is gone.
    _lock = lock;
    _userId = userId;
    _pinExisted = pinExists;
    _pin.clear();
    _confirmation.clear();
    _pinError.clear();
    _confirmationError.clear();
    Q_EMIT fieldsChanged();
    open();
}

QString AppLockPinForm::title() const
{
    return _pinExisted ? u"Change app lock PIN"_s : u"Set app lock PIN"_s;
}

QString AppLockPinForm::pinDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Compared by range because QChar::isDigit() also accepts the digits of other scripts.
        // "12a-34567" gives "123456".
        if (c >= u'0' && c <= u'9')
            digits.append(c);
        if (digits.size() == 6)
            break;
    }
    return digits;
}

void AppLockPinForm::_setDigits(QString &field, const QString &text)
{
    const QString digits = pinDigits(text);
    const bool refused = digits != text;
    // With "12" held, "12a" still goes on to the signal, while "12" again stops here.
    if (digits == field && !refused)
        return;
    field = digits;
    // Also when the kept digits are the same: the field must drop what it refused.
    Q_EMIT fieldsChanged();
}

void AppLockPinForm::setPin(const QString &text)
{
    _setDigits(_pin, text);
}

void AppLockPinForm::setConfirmation(const QString &text)
{
    _setDigits(_confirmation, text);
}

bool AppLockPinForm::checkFields()
{
    return checkTypedTwice(_pin, _confirmation, pinCheck, u"PINs do not match."_s, _pinError, _confirmationError);
}

QCoro::Task<void> AppLockPinForm::submit()
{
    QPointer<AppLockPinForm> self(this);
    // Owned for the whole coroutine, so the notifier outlives the awaited save.
    const std::shared_ptr<AppLockNotifier> lock = _lock.lock();
    if (!lock)
        co_return;
    beginSave();
    QString failure;
    bool saved = false;
    try {
        auto setting = lock->setPin(_userId, _pin);
        co_await std::move(setting);
        saved = true;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // The dialog may be destroyed during the await, so no member is touched before this test.
    if (self)
        endSave(saved, _pinExisted ? u"App lock PIN changed."_s : u"App lock enabled."_s, failure);
}

} // namespace tovira
