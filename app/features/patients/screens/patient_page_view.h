#pragma once

#include "models/patient.h"
#include "platform/providers/container_bound.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// The C++ side of a page that shows one patient handed over by its route: the container and
/// the patient, and the page's live values bound once both are there. The patient shown is the
/// stored record from then on (every change saved or pulled since), so every page of one
/// patient shows the same name.
class PatientPageView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ANONYMOUS
    /// The patient handed to the page (a Patient).
    Q_PROPERTY(QVariant patient READ patient WRITE setPatient NOTIFY patientChanged)
    /// The id of that patient, or empty before one is handed over.
    Q_PROPERTY(QString patientId READ patientId NOTIFY patientChanged)

public:
    using ContainerBound::ContainerBound;

    [[nodiscard]] QVariant patient() const;
    void setPatient(const QVariant &patient);
    [[nodiscard]] QString patientId() const { return _patient ? _patient->fields().id : QString(); }

Q_SIGNALS:
    void patientChanged();

protected:
    /// Follows the live values of the patient; called again for a new container or patient.
    virtual void bind(ProviderContainer &container, const Patient &patient) = 0;
    [[nodiscard]] QPointer<ProviderContainer> providers() const { return container(); }
    [[nodiscard]] const std::optional<Patient> &shownPatient() const { return _patient; }

private:
    void bindContainer(ProviderContainer *container) override;
    void _bind();
    /// Shows the stored record of the same patient in place of the one shown, without binding again.
    void _showStored(const Patient &stored);

    std::optional<Patient> _patient;
    /// The stored record the page follows.
    ProviderSubscription _stored;
};

} // namespace tovira
