#pragma once

#include "features/patients/screens/patient_form.h"

#include <QPointer>
#include <QVariant>

namespace tovira {

class PatientEditNotifier;

/// The edit page's form: filled from the patient handed to the page, then once from that patient
/// as stored when the page opens (a change saved or pulled since the page below was made), saved
/// through the edit state holder; after a save it reports "Patient details updated." and puts the saved
/// patient's profile in place of the page.
class PatientEditForm : public tovira::PatientForm
{
    Q_OBJECT
    QML_ELEMENT
    /// The patient edited (a Patient): the one handed to the page, then its stored record.
    Q_PROPERTY(QVariant patient READ patient WRITE setPatient NOTIFY patientChanged)
    /// "Edit " and the edited patient's name; it does not follow the typing.
    Q_PROPERTY(QString heading READ heading NOTIFY patientChanged)

public:
    explicit PatientEditForm(QObject *parent = nullptr);

    [[nodiscard]] QVariant patient() const;
    void setPatient(const QVariant &patient);
    [[nodiscard]] QString heading() const;

    /// Checks the required fields, then starts the save without waiting for it.
    Q_INVOKABLE bool submit();
    /// The back arrow: back, or the patient's profile.
    Q_INVOKABLE void back() const;

Q_SIGNALS:
    void patientChanged();

protected:
    [[nodiscard]] QDate pickerStartDate() const override;

private:
    void bindContainer(ProviderContainer *container) override;
    [[nodiscard]] const ActionNotifier *saveHolder() const override;
    [[nodiscard]] PatientEditNotifier *_holder() const;
    void _onSaved(const Patient &saved);
    QCoro::Task<void> _fillFromStored();

    std::optional<Patient> _original;
    /// The stored record was asked for once.
    bool _storedAsked = false;
    /// A field changed since the form was filled.
    bool _touched = false;
};

} // namespace tovira
