#pragma once

#include "features/patients/screens/patient_form.h"

#include <QPointer>
#include <QVariant>

namespace tovira {

class PatientRegistrationNotifier;

/// The registration page's form: hands a new patient to the registration state holder and
/// announces `saved` when the holder's state first holds a saved patient. The ways on from
/// the saved-patient dialog live here too.
class RegistrationForm : public tovira::PatientForm
{
    Q_OBJECT
    QML_ELEMENT
    /// The saved patient (a Patient) once registered; undefined before.
    Q_PROPERTY(QVariant savedPatient READ savedPatient NOTIFY stateChanged)

public:
    explicit RegistrationForm(QObject *parent = nullptr);

    [[nodiscard]] QVariant savedPatient() const;

    /// Checks the required fields, then starts the registration of a new patient without
    /// waiting for it. Returns whether it was started.
    Q_INVOKABLE bool submit();
    /// The dialog's actions.
    Q_INVOKABLE void startVisit();
    Q_INVOKABLE void editDetails();
    Q_INVOKABLE void registerAnother();
    Q_INVOKABLE void goToDashboard();
    /// The back arrow: back, or the dashboard.
    Q_INVOKABLE void back() const;

Q_SIGNALS:
    /// The holder's state changed to one with a saved patient.
    void saved();

protected:
    [[nodiscard]] QDate pickerStartDate() const override { return QDate(2000, 1, 1); }

private:
    void bindContainer(ProviderContainer *container) override;
    [[nodiscard]] const ActionNotifier *saveHolder() const override;
    [[nodiscard]] PatientRegistrationNotifier *_holder() const;
    void _leaveFor(const QString &path, bool replaceStack);
};

} // namespace tovira
