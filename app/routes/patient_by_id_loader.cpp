/*
 * Mirrors the provider's state for one patient into a status, an optional patient and a failure
 * text. Each update sets all three before a single changed() signal, so readers never see them
 * disagree.
 */
#include "routes/patient_by_id_loader.h"

#include "core/navigation/back_navigation.h"
#include "features/patients/providers/patient_providers.h"
#include "routes/app_router.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PatientByIdLoader::PatientByIdLoader(ProviderContainer &container, QString patientId, QObject *parent)
    : QObject(parent)
    , _patientId(std::move(patientId))
{
    // The callback captures this. The subscription is the last member declared, so it is destroyed
    // before the fields the callback writes.
    _subscription = container.listen(
        patientByIdProvider(_patientId), [this](const AsyncValue<Patient> &value) { show(value); }, true);
}

QVariant PatientByIdLoader::patientValue() const
{
    return _patient ? QVariant::fromValue(*_patient) : QVariant();
}

void PatientByIdLoader::show(const AsyncValue<Patient> &value)
{
    // The error is tested first, so a state holding both an error and a value shows as failed.
    if (value.hasError()) {
        _status = Status::failed;
        _patient.reset();
        _failureText = u"Could not load patient: "_s + value.errorText();
    } else if (value.hasValue()) {
        _status = Status::loaded;
        _patient = value.value();
        _failureText.clear();
    } else {
        _status = Status::loading;
        _patient.reset();
        _failureText.clear();
    }
    Q_EMIT changed();
}

void PatientByIdLoader::back(Navigator &navigator)
{
    BackNavigation::backOr(navigator, u"/dashboard"_s);
}

void PatientByIdLoader::back(AppRouter *router)
{
    if (router)
        back(*static_cast<Navigator *>(router));
}

} // namespace tovira
