/*
 * Runs the edit page from filling to leaving. The handed-over patient fills the form first, and
 * its stored record replaces it once, provided nobody has typed in between. Submitting only starts
 * the save; the followed holder later reports the saved patient, which leads to the message and
 * the change of page. The record in _original supplies the identity for every save.
 */
#include "features/patients/screens/patient_edit_form.h"

#include "core/theme/snack_bar_queue.h"
#include "features/auth/providers/auth_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "features/patients/screens/patient_screen_navigation.h"
#include "platform/providers/page_navigator_provider.h"
#include "platform/providers/shell_service_providers.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Q_LOGGING_CATEGORY(lcPatientEdit, "tovira.patients.edit")

PatientEditForm::PatientEditForm(QObject *parent)
    : PatientForm(parent)
{
    // This fires for fill() as well as for typing, so each fill here must be followed by setting
    // _touched back to false.
    connect(this, &PatientForm::fieldsChanged, this, [this] { _touched = true; });
}

void PatientEditForm::bindContainer(ProviderContainer *container)
{
    if (container) {
        // Listening keeps the holder alive while the page is shown.
        followSaves(*container, patientEditProvider, [this](const Patient &saved) { _onSaved(saved); });
        container->read(patientEditProvider)->reset();
    }
    Q_EMIT stateChanged();
    // The container and the patient may arrive in either order. Both paths call this, and the call
    // that finds the two present does the read.
    _fillFromStored();
}

QVariant PatientEditForm::patient() const
{
    return _original ? QVariant::fromValue(*_original) : QVariant();
}

void PatientEditForm::setPatient(const QVariant &patient)
{
    // Only the first convertible patient is taken; later assignments are ignored, so they cannot
    // overwrite the user's typing.
    if (_original || !patient.canConvert<Patient>())
        return;
    _original = patient.value<Patient>();
    fill(*_original);
    _touched = false;
    Q_EMIT patientChanged();
    _fillFromStored();
}

QCoro::Task<void> PatientEditForm::_fillFromStored()
{
    // The record handed over is the one the page below was made with; an edit saved from a
    // later page, or a pulled row, would be reverted by saving it again.
    if (_storedAsked || !_original || !container())
        co_return;
    // Set before the first suspension, so a second call during the read returns at once.
    _storedAsked = true;
    const std::optional<QString> clinicId = container()->read(currentClinicIdProvider);
    if (!clinicId)
        co_return;
    // The page may close during the read, so the guard is tested before any member is touched
    // after the await.
    QPointer<PatientEditForm> self(this);
    const std::shared_ptr<PatientRepository> repository = container()->read(patientRepositoryProvider);
    std::optional<Patient> stored;
    try {
        stored = co_await repository->getPatientById(_original->fields().id, *clinicId);
    } catch (...) {
        // A failed read is only logged: stored stays empty and the form goes on with the patient
        // it was handed.
        qCWarning(lcPatientEdit) << "Reading the stored patient failed:"
                                 << failureText(std::current_exception());
    }
    // What the user typed meanwhile stays.
    if (!self || !stored || _touched)
        co_return;
    _original = std::move(stored);
    fill(*_original);
    _touched = false;
    Q_EMIT patientChanged();
}

QString PatientEditForm::heading() const
{
    return u"Edit "_s + (_original ? _original->fields().fullName : QString());
}

PatientEditNotifier *PatientEditForm::_holder() const
{
    return holderIn(patientEditProvider);
}

const ActionNotifier *PatientEditForm::saveHolder() const
{
    return _holder();
}

QDate PatientEditForm::pickerStartDate() const
{
    return dateOfBirth().value_or(QDate(2000, 1, 1));
}

bool PatientEditForm::submit()
{
    // validate() comes first, so the field messages are refreshed even when a running save then
    // blocks the submit.
    if (!validate() || busy() || !_original)
        return false;
    auto *holder = _holder();
    if (!holder)
        return false;
    // The id, patient number and creation time carry over from _original, and only the update time
    // is new. Returning true means the save has started, not that it succeeded.
    holder->update(buildPatient(_original->fields().id, _original->fields().patientNumber,
        _original->fields().createdAt, clock().now()));
    return true;
}

void PatientEditForm::_onSaved(const Patient &saved)
{
    // A saved edit invalidates the dashboard statistics before the page is replaced.
    if (container())
        container()->invalidate(dashboardStatsProvider);
    service(snackBarProvider).show(u"Patient details updated."_s);
    PatientScreenNavigation::replaceWith(
        service(pageNavigatorProvider), u"/patients/"_s + saved->id, QVariant::fromValue(saved));
}

void PatientEditForm::back() const
{
    service(pageNavigatorProvider).backOr(u"/patients/"_s + (_original ? _original->fields().id : QString()));
}

} // namespace tovira
