#pragma once

#include "models/patient.h"
#include "platform/providers/container_bound.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

class ActionNotifier;

/// The eleven fields of the patient form shared by registration and editing: the typed
/// texts, the date of birth and the two choices, the field errors shown after a submit, and
/// the patient record they make.
class PatientForm : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The registration and edit forms are made by their pages.")
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY fieldsChanged)
    Q_PROPERTY(QString cnic READ cnic WRITE setCnic NOTIFY fieldsChanged)
    Q_PROPERTY(QString ageText READ ageText WRITE setAgeText NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString allergies READ allergies WRITE setAllergies NOTIFY fieldsChanged)
    Q_PROPERTY(QString emergencyContact READ emergencyContact WRITE setEmergencyContact NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    /// "" for none, else one of genderChoices.
    Q_PROPERTY(QString gender READ gender WRITE setGender NOTIFY fieldsChanged)
    /// "" for none, else one of bloodGroupChoices.
    Q_PROPERTY(QString bloodGroup READ bloodGroup WRITE setBloodGroup NOTIFY fieldsChanged)
    /// "Select date", or the picked date as day/month/year without leading zeros.
    Q_PROPERTY(QString dateOfBirthText READ dateOfBirthText NOTIFY fieldsChanged)
    Q_PROPERTY(QString fullNameError READ fullNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString mobileError READ mobileError NOTIFY errorsChanged)
    Q_PROPERTY(QString ageError READ ageError NOTIFY errorsChanged)
    Q_PROPERTY(QStringList genderChoices READ genderChoices CONSTANT)
    Q_PROPERTY(QStringList bloodGroupChoices READ bloodGroupChoices CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    explicit PatientForm(QObject *parent = nullptr);

    /// The save holder is saving.
    [[nodiscard]] bool busy() const;
    /// The save holder's failure; empty without one.
    [[nodiscard]] QString errorText() const;

    [[nodiscard]] static QStringList genderChoices();
    [[nodiscard]] static QStringList bloodGroupChoices();
    /// Whole years from the birth day to `today`: less one while this year's birthday is ahead.
    [[nodiscard]] static int ageOn(QDate birth, QDate today);

    [[nodiscard]] const QString &fullName() const { return _fullName; }
    void setFullName(const QString &text) { _set(_fullName, text); }
    [[nodiscard]] const QString &mobile() const { return _mobile; }
    void setMobile(const QString &text) { _set(_mobile, text); }
    [[nodiscard]] const QString &cnic() const { return _cnic; }
    void setCnic(const QString &text) { _set(_cnic, text); }
    [[nodiscard]] const QString &ageText() const { return _ageText; }
    void setAgeText(const QString &text) { _set(_ageText, text); }
    [[nodiscard]] const QString &address() const { return _address; }
    void setAddress(const QString &text) { _set(_address, text); }
    [[nodiscard]] const QString &allergies() const { return _allergies; }
    void setAllergies(const QString &text) { _set(_allergies, text); }
    [[nodiscard]] const QString &emergencyContact() const { return _emergencyContact; }
    void setEmergencyContact(const QString &text) { _set(_emergencyContact, text); }
    [[nodiscard]] const QString &notes() const { return _notes; }
    void setNotes(const QString &text) { _set(_notes, text); }
    [[nodiscard]] const QString &gender() const { return _gender; }
    void setGender(const QString &choice);
    [[nodiscard]] const QString &bloodGroup() const { return _bloodGroup; }
    void setBloodGroup(const QString &choice);
    [[nodiscard]] const std::optional<QDate> &dateOfBirth() const { return _dateOfBirth; }
    /// Stores the day and writes its age into the age field, replacing what was typed.
    void setDateOfBirth(QDate day);
    [[nodiscard]] QString dateOfBirthText() const;
    [[nodiscard]] const QString &fullNameError() const { return _fullNameError; }
    [[nodiscard]] const QString &mobileError() const { return _mobileError; }
    [[nodiscard]] const QString &ageError() const { return _ageError; }

    /// Opens the date picker (1 January 1900 to today) and takes the picked day, if any.
    Q_INVOKABLE void pickDateOfBirth();
    QCoro::Task<void> runPickDateOfBirth();

protected:
    /// Checks the two required fields, and an age too large for the backend to hold; the
    /// messages show under them.
    bool validate();
    /// The form's values over the given identity and times.
    [[nodiscard]] Patient buildPatient(const QString &id, const QString &patientNumber,
        const DateTime &createdAt, const DateTime &updatedAt) const;
    /// Fills the fields from a stored patient; an unknown gender or blood group shows as none.
    void fill(const Patient &patient);
    /// Every field empty, no date and no choice, no messages.
    void clear();
    /// The day the picker opens on.
    [[nodiscard]] virtual QDate pickerStartDate() const = 0;
    /// The state holder the form saves through; none without a container.
    [[nodiscard]] virtual const ActionNotifier *saveHolder() const = 0;
    /// The holder of `provider` while the container has one; none otherwise.
    template<class P>
    [[nodiscard]] auto *holderIn(const P &provider) const
    {
        ProviderContainer *providers = container();
        return providers && providers->exists(provider) ? providers->read(provider).get() : nullptr;
    }
    /// Follows the save state of `provider` until the container changes: every change is
    /// announced, and `onSaved` runs when a saved patient first appears in it.
    template<class P, class F>
    void followSaves(ProviderContainer &container, const P &provider, F onSaved)
    {
        _hadPatient = false;
        followState(container, provider, [this, onSaved = std::move(onSaved)](const auto &state) {
            const bool newlySaved = state.patient && !_hadPatient;
            _hadPatient = state.patient.has_value();
            Q_EMIT stateChanged();
            if (newlySaved)
                onSaved(*state.patient);
        });
    }

Q_SIGNALS:
    void fieldsChanged();
    void errorsChanged();
    /// The save state changed (busy, failure, saved patient).
    void stateChanged();

private:
    void _set(QString &field, const QString &text);
    [[nodiscard]] QString _fullNameMessage() const;
    [[nodiscard]] QString _mobileMessage() const;
    [[nodiscard]] QString _ageMessage() const;
    /// Takes away each shown message whose field now passes its check.
    void _forgetMetErrors();

    bool _hadPatient = false;

    QString _fullName;
    QString _mobile;
    QString _cnic;
    QString _ageText;
    QString _address;
    QString _allergies;
    QString _emergencyContact;
    QString _notes;
    QString _gender;
    QString _bloodGroup;
    std::optional<QDate> _dateOfBirth;
    QString _fullNameError;
    QString _mobileError;
    QString _ageError;
};

} // namespace tovira
