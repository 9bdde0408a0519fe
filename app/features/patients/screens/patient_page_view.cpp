#include "features/patients/screens/patient_page_view.h"

namespace tovira {

QObject *PatientPageView::container() const
{
    return _container.data();
}

void PatientPageView::setContainer(QObject *container)
{
    auto *typed = qobject_cast<ProviderContainer *>(container);
    if (typed == _container)
        return;
    _container = typed;
    _bind();
    Q_EMIT containerChanged();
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

void PatientPageView::_bind()
{
    if (_container && _patient)
        bind(*_container, *_patient);
}

} // namespace tovira
