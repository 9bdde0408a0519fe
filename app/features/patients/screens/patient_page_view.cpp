#include "features/patients/screens/patient_page_view.h"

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

void PatientPageView::showStored(const Patient &stored)
{
    if (!_patient || stored.id() != _patient->id())
        return;
    _patient = stored;
    Q_EMIT patientChanged();
}

void PatientPageView::_bind()
{
    if (container() && _patient)
        bind(*container(), *_patient);
}

} // namespace tovira
