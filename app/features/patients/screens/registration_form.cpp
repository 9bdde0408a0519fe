/*
 * Builds a patient from the checked input and hands it to the shared registration holder, keeping
 * no result here: the saved patient is read back from the holder's state whenever it is needed.
 * The holder is reset when a container is bound and again before another registration. The ways on
 * to a visit, the edit page or the dashboard share _leaveFor, while back() leaves without touching
 * the dashboard numbers.
 */
#include "features/patients/screens/registration_form.h"

#include "features/patients/providers/patient_providers.h"
#include "features/patients/screens/patient_screen_navigation.h"
#include "platform/providers/page_navigator_provider.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

RegistrationForm::RegistrationForm(QObject *parent)
    : PatientForm(parent)
{
}

void RegistrationForm::bindContainer(ProviderContainer *container)
{
    // The reset comes before followSaves, so that the following does not begin on the patient of
    // an earlier registration.
    if (container) {
        // The holder outlives the page: a new visit starts without an earlier outcome.
        container->read(patientRegistrationProvider)->reset();
        followSaves(*container, patientRegistrationProvider, [this](const Patient &) { Q_EMIT saved(); });
    }
    Q_EMIT stateChanged();
}

PatientRegistrationNotifier *RegistrationForm::_holder() const
{
    return holderIn(patientRegistrationProvider);
}

const ActionNotifier *RegistrationForm::saveHolder() const
{
    return _holder();
}

QVariant RegistrationForm::savedPatient() const
{
    const auto *holder = _holder();
    return holder && holder->state().patient ? QVariant::fromValue(*holder->state().patient) : QVariant();
}

bool RegistrationForm::submit()
{
    // A second press while a save is running is turned away here, after the fields have been
    // checked.
    if (!validate() || busy())
        return false;
    auto *holder = _holder();
    if (!holder)
        return false;
    // One reading of the clock serves both time arguments, so the two are equal in a new patient.
    const DateTime now = clock().now();
    holder->registerPatient(
        buildPatient(QUuid::createUuid().toString(QUuid::WithoutBraces), QString(), now, now));
    return true;
}

void RegistrationForm::_leaveFor(const QString &path, bool replaceStack)
{
    const QVariant patient = savedPatient();
    // The dashboard's numbers may have been computed before this patient existed, so they are
    // dropped before the page changes.
    if (container())
        container()->invalidate(dashboardStatsProvider);
    if (replaceStack)
        service(pageNavigatorProvider).go(path);
    else
        PatientScreenNavigation::replaceWith(service(pageNavigatorProvider), path, patient);
}

void RegistrationForm::startVisit()
{
    const auto *holder = _holder();
    if (holder && holder->state().patient)
        _leaveFor(u"/patients/"_s + holder->state().patient->fields().id + u"/new-visit"_s, false);
}

void RegistrationForm::editDetails()
{
    const auto *holder = _holder();
    if (holder && holder->state().patient)
        _leaveFor(u"/patients/"_s + holder->state().patient->fields().id + u"/edit"_s, false);
}

void RegistrationForm::registerAnother()
{
    clear();
    if (auto *holder = _holder())
        holder->reset();
}

void RegistrationForm::goToDashboard()
{
    _leaveFor(u"/dashboard"_s, true);
}

void RegistrationForm::back() const
{
    service(pageNavigatorProvider).backOr(u"/dashboard"_s);
}

} // namespace tovira
