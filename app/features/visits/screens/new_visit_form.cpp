/*
 * Collects a new visit's entries and saves them as one record. submit() builds the visit and hands
 * it to the creation holder; the result comes back through the state subscription made in
 * bindContainer(), not through the call. When that state first carries a saved visit, the form
 * refreshes the patient's visit list and moves on to the prescription page. The doctor is kept by
 * id and the drop-down row is worked out from the current list.
 */
#include "features/visits/screens/new_visit_form.h"

#include "core/theme/dialog_host.h"
#include "core/utils/date_time.h"
#include "features/doctors/providers/doctor_providers.h"
#include "features/visits/providers/visit_providers.h"
#include "features/visits/screens/doctor_choice.h"
#include "platform/providers/page_navigator_provider.h"
#include "platform/providers/shell_service_providers.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// setText() accepts these names only, and buildVisit() looks the texts up by the same names. A
// name changed in one place alone would silently save an empty text.
const QStringList NewVisitForm::textFields { u"chiefComplaint"_s, u"symptoms"_s, u"bloodPressure"_s,
    u"pulse"_s, u"temperature"_s, u"oxygenSaturation"_s, u"weight"_s, u"height"_s, u"diagnosis"_s,
    u"doctorNotes"_s };

NewVisitForm::NewVisitForm(QObject *parent)
    : HolderStateForm(parent)
    , _visitType(visitTypes().constFirst())
{
}

void NewVisitForm::bindContainer(ProviderContainer *container)
{
    if (!container)
        return;
    // The holder outlives the page: an earlier visit or error must neither show nor navigate.
    container->read(visitCreationProvider)->reset();
    followState(*container, visitCreationProvider, [this](const VisitCreationState &state) {
        showHolderState(state);
        const bool saved = state.visit.has_value();
        // Only the step from no visit to a saved visit navigates. For the states none, saved,
        // saved this is true once, so a repeated notice does not open the next page again.
        const bool arrived = saved && !_hadSavedVisit;
        _hadSavedVisit = saved;
        if (arrived)
            _showSaved(*state.visit);
    });
    followValue(*container, activeDoctorsProvider, [this](const AsyncValue<QList<Doctor>> &doctors) {
        // A failed load keeps the entries known so far ("Not specified" at least).
        if (doctors.hasValue())
            _doctors = doctors.value();
        // The selected row hangs on the list as well: the same doctor id can move to another row
        // when the doctors load or change.
        Q_EMIT doctorsChanged();
    });
}

QVariant NewVisitForm::patientValue() const
{
    return _patient ? QVariant::fromValue(*_patient) : QVariant();
}

void NewVisitForm::setPatient(const QVariant &patient)
{
    // A value that is not a patient, such as null from QML, clears the patient.
    if (patient.canConvert<Patient>())
        _patient = patient.value<Patient>();
    else
        _patient.reset();
    Q_EMIT patientChanged();
}

QString NewVisitForm::title() const
{
    return u"New Visit — "_s + (_patient ? _patient->fields().fullName : QString());
}

QStringList NewVisitForm::doctorLabels() const
{
    return DoctorChoice::labels(_doctors);
}

int NewVisitForm::doctorIndex() const
{
    return DoctorChoice::shownIndex(_doctors, _doctorId);
}

QStringList NewVisitForm::visitTypes()
{
    return { u"Walk-in"_s, u"Follow-up"_s, u"Referral"_s, u"Emergency"_s };
}

void NewVisitForm::setVisitType(const QString &type)
{
    // Unknown types are ignored, so _visitType is at all times one of the listed types, starting
    // with the first.
    if (type == _visitType || !visitTypes().contains(type))
        return;
    _visitType = type;
    Q_EMIT visitTypeChanged();
}

QString NewVisitForm::followUpText() const
{
    return _followUpDate ? _followUpDate->toString(u"d/M/yyyy"_s) : u"Not set"_s;
}

void NewVisitForm::setText(const QString &field, const QString &text)
{
    if (textFields.contains(field))
        _texts.insert(field, text);
}

QString NewVisitForm::text(const QString &field) const
{
    return _texts.value(field);
}

void NewVisitForm::chooseDoctor(int index)
{
    // Storing the id rather than the row keeps the choice right when the list is reloaded in
    // another order.
    _doctorId = DoctorChoice::idAt(_doctors, index);
    Q_EMIT doctorsChanged();
}

void NewVisitForm::pickFollowUpDate()
{
    // A QCoro task starts at once and runs on after its handle is dropped, so nothing has to wait
    // for the dialog here.
    auto picking = _pickFollowUpDate();
    Q_UNUSED(picking)
}

QCoro::Task<void> NewVisitForm::_pickFollowUpDate()
{
    // The form may be destroyed while the dialog is open; after the await, no member may be
    // touched before this pointer is checked.
    QPointer<NewVisitForm> self(this);
    const DateTime now = clock().now();
    // The arguments are the first day, the last day and the day offered. The offsets are 365 and 7
    // days in seconds: on 1 March 2025 they give 1 March 2026 and 8 March 2025. An empty answer
    // leaves an earlier choice as it was.
    auto asking = service(dialogHostProvider)
                      .pickDate(now.localDate(), now.addSecs(31'536'000).localDate(),
                          now.addSecs(604'800).localDate());
    const std::optional<QDate> picked = co_await std::move(asking);
    if (!self || !picked)
        co_return;
    _followUpDate = *picked;
    Q_EMIT followUpChanged();
}

// Every call makes a new id, so two calls describe two different visits even when the entries are
// the same.
Visit NewVisitForm::buildVisit() const
{
    // Read once, so that the visit date, creation and update times are identical.
    const DateTime now = clock().now();
    // The result always holds a text: a field never filled in is stored as an empty string, not as
    // none.
    const auto trimmed
        = [this](const QString &field) -> std::optional<QString> { return _texts.value(field).trimmed(); };
    return Visit({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .patientId = _patient ? _patient->fields().id : QString(),
        .doctorId = _doctorId,
        .visitDate = now,
        .chiefComplaint = trimmed(u"chiefComplaint"_s),
        .symptoms = trimmed(u"symptoms"_s),
        .diagnosis = trimmed(u"diagnosis"_s),
        .bloodPressure = trimmed(u"bloodPressure"_s),
        .pulse = trimmed(u"pulse"_s),
        .temperature = trimmed(u"temperature"_s),
        .oxygenSaturation = trimmed(u"oxygenSaturation"_s),
        .weight = trimmed(u"weight"_s),
        .height = trimmed(u"height"_s),
        .doctorNotes = trimmed(u"doctorNotes"_s),
        .followUpDate
        = _followUpDate ? std::optional<DateTime>(DateTime::localMidnight(*_followUpDate)) : std::nullopt,
        .visitType = _visitType,
        .createdAt = now,
        .updatedAt = now });
}

void NewVisitForm::submit()
{
    // The busy test stops a second click during a save, which would otherwise store a second visit
    // under another id.
    if (!container() || busy())
        return;
    auto creating = container()->read(visitCreationProvider)->createVisit(buildVisit());
    Q_UNUSED(creating)
}

void NewVisitForm::_showSaved(const Visit &visit)
{
    // Without a patient there is no page to go to; the visit is saved all the same and the form
    // stays open.
    if (!_patient || !container())
        return;
    const Patient patient = *_patient;
    // Drops the cached list of this patient only, so it is queried again with the new visit; other
    // patients' lists are untouched.
    container()->invalidate(patientVisitsProvider(patient->id));
    const QVariantMap extra { { u"patient"_s, QVariant::fromValue(patient) },
        { u"visit"_s, QVariant::fromValue(visit) } };
    // Replacing the page releases this form: nothing of it is used after the call. The page
    // is swapped in place, so no page of this form stays below the builder to be saved again.
    service(pageNavigatorProvider).replace(u"/patients/"_s + patient->id + u"/prescription"_s, extra);
}

} // namespace tovira
