/*
 * Validates the fields of the chosen way and starts the sign-up on the session state holder. It
 * also filters the holder's error text: a text already there when the holder arrives is remembered
 * and hidden until the holder turns busy or its text changes.
 */
#include "features/auth/screens/signup_form.h"

#include "core/utils/validators.h"
#include "features/auth/screens/normalize_mobile.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

SignupForm::SignupForm(QObject *parent)
    : AuthForm(parent)
{
}

void SignupForm::holderStateChanged()
{
    // Turning busy drops the remembered text too, so a sign-up that fails with the very same
    // message is still shown.
    if (_errorOnArrival && (busy() || AuthForm::errorText() != *_errorOnArrival))
        _errorOnArrival.reset();
    AuthForm::holderStateChanged();
}

void SignupForm::holderReplaced(AuthNotifier * /*auth*/, bool arriving)
{
    if (arriving) {
        // setAuth has already called holderStateChanged by now, before this text was remembered,
        // so a second signal is needed to make the page reread errorText and hide it.
        _errorOnArrival = AuthForm::errorText();
        Q_EMIT authStateChanged();
    }
}

QString SignupForm::errorText() const
{
    const QString text = AuthForm::errorText();
    return _errorOnArrival && text == *_errorOnArrival ? QString() : text;
}

void SignupForm::setCreateClinic(bool create)
{
    if (_createClinic == create || busy())
        return;
    _createClinic = create;
    // The fields of the other way leave the form with their messages; those that come in
    // start unchecked.
    _clinicNameError.clear();
    // submit tests all six error texts whichever way is chosen, so a message left from the other
    // way would block it for good.
    _whatsAppError.clear();
    _inviteCodeError.clear();
    Q_EMIT createClinicChanged();
    Q_EMIT errorsChanged();
}

bool SignupForm::submit()
{
    _fullNameError = Validators::required(_fullName, u"Full name"_s).value_or(QString());
    _emailError = Validators::email(_email).value_or(QString());
    _passwordError = Validators::password(_password).value_or(QString());
    std::optional<QString> phone;
    if (_createClinic) {
        _clinicNameError = Validators::required(_clinicName, u"Clinic name"_s).value_or(QString());
        // The normalized digits are what is sent: "+971 50 123 4567" goes out as 971501234567.
        phone = normalizeMobile(_whatsApp);
        _whatsAppError = phone ? QString() : u"Enter a valid number, e.g. 0300 1234567 or +971 50 123 4567"_s;
    } else {
        _inviteCodeError = Validators::required(_inviteCode, u"Invite code"_s).value_or(QString());
    }
    Q_EMIT errorsChanged();
    const bool valid = _fullNameError.isEmpty() && _emailError.isEmpty() && _passwordError.isEmpty()
        && _clinicNameError.isEmpty() && _whatsAppError.isEmpty() && _inviteCodeError.isEmpty();
    AuthNotifier *holder = auth();
    if (!valid || busy() || !holder)
        return false;

    // An empty text is "not given" to the holder.
    holder->signUp(_email, _password, _fullName, _createClinic ? _clinicName.trimmed() : QString(),
        _createClinic ? QString() : _inviteCode.trimmed(), phone.value_or(QString()));
    return true;
}

} // namespace tovira
