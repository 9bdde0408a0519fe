#include "features/patients/screens/patient_page_view.h"

#include "features/patients/providers/patient_providers.h"

namespace tovira {

void PatientPageView::bindContainer(ProviderContainer * /*container*/)
{
    _bind();
}

QVariant PatientPageView::patient() const
{
    return _patient ? QVariant::fromValue(*_patient) : QVariant();
}

void PatientPageView::setPatient(const QVariant &patient)
{
    if (!patient.canConvert<Patient>())
        return;
    _patient = patient.value<Patient>();
    _bind();
    Q_EMIT patientChanged();
}

void PatientPageView::_showStored(const Patient &stored)
{
    if (!_patient || stored->id != _patient->fields().id)
        return;
    _patient = stored;
    Q_EMIT patientChanged();
}

void PatientPageView::_bind()
{
    if (!container() || !_patient)
        return;
    // A page left below another (the edit page, a later profile) shows what was saved or
    // pulled meanwhile when the user comes back to it, and hands that on to the next page.
    _stored = container()->listen(
        storedPatientProvider(_patient->fields().id),
        [this](const AsyncValue<std::optional<Patient>> &value) {
            if (value.hasValue() && value.value())
                _showStored(*value.value());
        },
        true);
    bind(*container(), *_patient);
}

} // namespace tovira
