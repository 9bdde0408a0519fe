/*
 * Holds the typed patient details and turns them into a record and back. Setters store a value,
 * announce it, and then drop any message whose field has become valid; new messages come only from
 * validate(). Building a record trims the texts and parses the age, so a subclass should validate
 * before it builds. Busy and error texts are read from the subclass's save holder, which may be
 * absent.
 */
#include "features/patients/screens/patient_form.h"

#include "core/theme/dialog_host.h"
#include "core/utils/clock.h"
#include "core/utils/column_limits.h"
#include "core/utils/trimmed_text.h"
#include "core/utils/validators.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/shell_service_providers.h"

#include <QPointer>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

std::optional<QString> choiceOrNone(const QString &choice)
{
    return choice.isEmpty() ? std::nullopt : std::optional<QString>(choice);
}

/// A stored choice counts only when it is exactly one of the offered entries.
QString knownChoice(const std::optional<QString> &stored, const QStringList &choices)
{
    // The match is exact and case-sensitive: a stored "Male" is shown, while "male" gives an empty
    // choice.
    return stored && choices.contains(*stored) ? *stored : QString();
}

} // namespace

PatientForm::PatientForm(QObject *parent)
    : ContainerBound(parent)
{
}

bool PatientForm::busy() const
{
    const ActionNotifier *holder = saveHolder();
    return holder && holder->isLoading();
}

QString PatientForm::errorText() const
{
    const ActionNotifier *holder = saveHolder();
    return holder ? holder->errorText() : QString();
}

QStringList PatientForm::genderChoices()
{
    return { u"Male"_s, u"Female"_s, u"Other"_s };
}

QStringList PatientForm::bloodGroupChoices()
{
    return { u"A+"_s, u"A-"_s, u"B+"_s, u"B-"_s, u"AB+"_s, u"AB-"_s, u"O+"_s, u"O-"_s };
}

int PatientForm::ageOn(QDate birth, QDate today)
{
    // Born 20 June 2000, on 19 June 2024: 2024 - 2000 is 24, the months are equal and 19 < 20, so
    // the age is 23. A day later it is 24. Someone born on 29 February turns a year older on 1
    // March in a common year.
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

void PatientForm::_set(QString &field, const QString &text)
{
    // Writing the same text back announces nothing, so it neither wakes bindings nor counts as an
    // edit for listeners of fieldsChanged.
    if (field == text)
        return;
    field = text;
    Q_EMIT fieldsChanged();
    // Must follow the assignment, because the checks read the stored fields.
    _forgetMetErrors();
}

void PatientForm::setGender(const QString &choice)
{
    // Text outside the offered list clears the choice instead of being stored, and an empty string
    // is the ordinary way to clear it.
    _set(_gender, genderChoices().contains(choice) ? choice : QString());
}

void PatientForm::setBloodGroup(const QString &choice)
{
    _set(_bloodGroup, bloodGroupChoices().contains(choice) ? choice : QString());
}

void PatientForm::setDateOfBirth(QDate day)
{
    _dateOfBirth = day;
    // The age is written directly instead of through _set(), so date and age change under a single
    // fieldsChanged. It is a snapshot: typing another age later leaves the date as it is.
    _ageText = QString::number(ageOn(day, clock().now().date()));
    Q_EMIT fieldsChanged();
    _forgetMetErrors();
}

QString PatientForm::dateOfBirthText() const
{
    if (!_dateOfBirth)
        return u"Select date"_s;
    return u"%1/%2/%3"_s.arg(_dateOfBirth->day()).arg(_dateOfBirth->month()).arg(_dateOfBirth->year());
}

void PatientForm::pickDateOfBirth()
{
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    runPickDateOfBirth();
}

QCoro::Task<void> PatientForm::runPickDateOfBirth()
{
    // The form can be destroyed while the dialog is open, so the result is applied only if it
    // still exists. Without a picked day, nothing changes.
    QPointer<PatientForm> self(this);
    auto picking
        = service(dialogHostProvider).pickDate(QDate(1900, 1, 1), clock().now().date(), pickerStartDate());
    const std::optional<QDate> picked = co_await std::move(picking);
    if (self && picked)
        self->setDateOfBirth(*picked);
}

bool PatientForm::validate()
{
    // All three messages are computed before the result is combined, so every failing field is
    // marked at once instead of just the first.
    _fullNameError = _fullNameMessage();
    _mobileError = _mobileMessage();
    _ageError = _ageMessage();
    Q_EMIT errorsChanged();
    return _fullNameError.isEmpty() && _mobileError.isEmpty() && _ageError.isEmpty();
}

QString PatientForm::_fullNameMessage() const
{
    return Validators::required(_fullName, u"Full name"_s).value_or(QString());
}

QString PatientForm::_mobileMessage() const
{
    return Validators::required(_mobile, u"Mobile number"_s).value_or(QString());
}

QString PatientForm::_ageMessage() const
{
    // Typed text that is no whole number would be dropped without a word, and a whole number
    // past the column would be stored here and refused by every push.
    if (_ageText.trimmed().isEmpty())
        return {};
    // Blank text has already passed above, since the age is optional.
    return ColumnLimits::wholeNumber(_ageText) ? QString() : u"Enter a valid age"_s;
}

void PatientForm::_forgetMetErrors()
{
    // Messages appear only when the button is pressed, but one goes as soon as its field is
    // put right: a red line under a filled field reads as if the field were still wrong.
    bool forgot = false;
    // The pairs hold pointers to the error members, so clearing reaches the form itself. A message
    // is never added or reworded here: an untouched empty field stays unmarked until validate()
    // runs.
    for (auto [error, message] : { std::pair { &_fullNameError, _fullNameMessage() },
             std::pair { &_mobileError, _mobileMessage() }, std::pair { &_ageError, _ageMessage() } }) {
        if (!error->isEmpty() && message.isEmpty()) {
            error->clear();
            forgot = true;
        }
    }
    if (forgot)
        Q_EMIT errorsChanged();
}

Patient PatientForm::buildPatient(const QString &id, const QString &patientNumber, const DateTime &createdAt,
    const DateTime &updatedAt) const
{
    // Text that is not an accepted whole number leaves the age empty here without any error;
    // validate() is what stops such text beforehand.
    const std::optional<qint64> age = ColumnLimits::wholeNumber(_ageText);
    return Patient({ .id = id,
        .patientNumber = patientNumber,
        .fullName = _fullName.trimmed(),
        .mobile = _mobile.trimmed(),
        .cnic = trimmedTextOrNone(_cnic),
        .dateOfBirth
        = _dateOfBirth ? std::optional<DateTime>(DateTime::localMidnight(*_dateOfBirth)) : std::nullopt,
        .age = age,
        .gender = choiceOrNone(_gender),
        .bloodGroup = choiceOrNone(_bloodGroup),
        .address = _address.trimmed(),
        .allergies = _allergies.trimmed(),
        .emergencyContact = _emergencyContact.trimmed(),
        .notes = _notes.trimmed(),
        .createdAt = createdAt,
        .updatedAt = updatedAt });
}

void PatientForm::fill(const Patient &patient)
{
    _fullName = patient->fullName;
    _mobile = patient->mobile;
    _cnic = patient->cnic.value_or(QString());
    _ageText = patient->age ? QString::number(*patient->age) : QString();
    _address = patient->address.value_or(QString());
    _allergies = patient->allergies.value_or(QString());
    _emergencyContact = patient->emergencyContact.value_or(QString());
    _notes = patient->notes.value_or(QString());
    _gender = knownChoice(patient->gender, genderChoices());
    _bloodGroup = knownChoice(patient->bloodGroup, bloodGroupChoices());
    _dateOfBirth = patient->dateOfBirth ? std::optional<QDate>(patient->dateOfBirth->date()) : std::nullopt;
    // One signal covers all the fields. Messages are left alone, which is why clear() empties them
    // itself.
    Q_EMIT fieldsChanged();
}

void PatientForm::clear()
{
    fill(Patient());
    _fullNameError.clear();
    _mobileError.clear();
    _ageError.clear();
    Q_EMIT errorsChanged();
}

} // namespace tovira
