/*
 * Keeps the state behind the page where a prescription is written and turns it into a stored,
 * printable record. Edited texts live in one map keyed by field name, and the search text decides
 * which medicines the result model shows. A picked medicine or a custom name is combined with
 * those texts into a line, and the lines, patient, visit and doctor make up the prescription that
 * is saved. The outcome of a save comes back through the followed creation state, which sets the
 * saved copy that printing needs. Searching and saving do nothing until a container is bound.
 */
#include "features/visits/screens/prescription_builder_form.h"

#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "core/utils/date_time.h"
#include "core/utils/trimmed_text.h"
#include "features/auth/providers/auth_providers.h"
#include "features/doctors/providers/doctor_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/patients/screens/prescription_printing.h"
#include "features/settings/providers/clinic_providers.h"
#include "features/visits/providers/prescription_providers.h"
#include "features/visits/screens/doctor_choice.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/page_navigator_provider.h"
#include "platform/providers/shell_service_providers.h"
#include "services/local_db/app_database_provider.h"

#include <QLoggingCategory>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcPrescriptionBuilder, "tovira.screens.prescription")

namespace tovira {
namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// "days" must stay first: durationUnitIndex() falls back to place 0 for a unit it does not find,
// and addSelectedMedicine() writes "days" for an empty one.
const QStringList PrescriptionBuilderForm::durationUnits { u"days"_s, u"weeks"_s, u"months"_s };

// The prescription's id is fixed here, before anything is stored, so that each added line can
// already carry it. The keys given to the map are also the complete set that setText() accepts; a
// new field needs an entry here first.
PrescriptionBuilderForm::PrescriptionBuilderForm(QObject *parent)
    : HolderStateForm(parent)
    , _prescriptionId(newId())
    , _texts({ { u"search"_s, QString() }, { u"strength"_s, QString() }, { u"dosage"_s, u"1 tablet"_s },
          { u"frequency"_s, u"1-0-1"_s }, { u"duration"_s, u"5"_s }, { u"durationUnit"_s, u"days"_s },
          { u"route"_s, u"Oral"_s }, { u"instructions"_s, u"After meal"_s },
          { u"generalInstructions"_s, QString() } })
{
}

void PrescriptionBuilderForm::bindContainer(ProviderContainer *container)
{
    if (!container)
        return;
    // The holder outlives the page: an earlier prescription or error must not show.
    container->read(prescriptionCreationProvider)->reset();
    // Only the step from no prescription to one counts as an arrival, so the old value of _saved
    // is tested before it is overwritten. States of none, P, P emit saved() once, and a state
    // without a prescription arms it again. _saved is set before the signal, so a handler reading
    // savedPrescription gets the new one.
    followState(*container, prescriptionCreationProvider, [this](const PrescriptionCreationState &state) {
        const bool arrived = state.prescription && !_saved;
        _saved = state.prescription;
        showHolderState(state);
        if (arrived)
            Q_EMIT saved();
    });
    // The shown index is worked out from the list and the chosen id together, so a new list can
    // move it although the choice has not changed.
    followValue(*container, activeDoctorsProvider, [this](const AsyncValue<QList<Doctor>> &doctors) {
        // A failed load keeps the entries known so far ("Not specified" at least).
        if (doctors.hasValue())
            _doctors = doctors.value();
        Q_EMIT doctorsChanged();
    });
    // Earlier calls had no container and were dropped, so the current text is searched now; an
    // untouched form searches for the empty text.
    _search();
}

QVariant PrescriptionBuilderForm::patientValue() const
{
    return _patient ? QVariant::fromValue(*_patient) : QVariant();
}

// A value that does not hold a Patient, such as undefined from QML, clears the patient instead of
// being refused.
void PrescriptionBuilderForm::setPatient(const QVariant &patient)
{
    _patient
        = patient.canConvert<Patient>() ? std::optional<Patient>(patient.value<Patient>()) : std::nullopt;
    Q_EMIT inputsChanged();
}

QVariant PrescriptionBuilderForm::visitValue() const
{
    return _visit ? QVariant::fromValue(*_visit) : QVariant();
}

void PrescriptionBuilderForm::setVisit(const QVariant &visit)
{
    _visit = visit.canConvert<Visit>() ? std::optional<Visit>(visit.value<Visit>()) : std::nullopt;
    Q_EMIT inputsChanged();
}

QString PrescriptionBuilderForm::title() const
{
    return u"Prescription — "_s + (_patient ? _patient->fields().fullName : QString());
}

QVariantMap PrescriptionBuilderForm::texts() const
{
    return _texts;
}

// An unknown field name is ignored without a signal. Unchanged text also stops here, so a control
// that writes its own value back causes no further signals or searches.
void PrescriptionBuilderForm::setText(const QString &field, const QString &text)
{
    if (!_texts.contains(field) || _text(field) == text)
        return;
    _texts.insert(field, text);
    Q_EMIT textsChanged();
    // The custom entry's title and chosen mark depend on the search text but are announced by
    // selectionChanged. The choice itself stays: with "Abc" chosen and "Abcd" typed,
    // customEntryChosen() turns false while choiceText() still names "Abc".
    if (field == u"search"_s) {
        Q_EMIT selectionChanged();
        _search();
    }
}

// The provider is looked up by the text as typed, spaces included, so each different text binds
// the results model to another search.
void PrescriptionBuilderForm::_search()
{
    if (container())
        bindListModel(*container(), medicineSearchProvider(_text(u"search"_s)), &_results);
}

QString PrescriptionBuilderForm::customEntryTitle() const
{
    const QString name = _text(u"search"_s).trimmed();
    return name.isEmpty() ? QString() : u"Add \""_s + name + u"\" as a custom medicine"_s;
}

bool PrescriptionBuilderForm::customEntryChosen() const
{
    const QString name = _text(u"search"_s).trimmed();
    return !name.isEmpty() && _customName == name;
}

QString PrescriptionBuilderForm::choiceText() const
{
    if (_selected)
        return u"Selected: "_s + _selected->displayName();
    return _customName ? u"Custom medicine: "_s + *_customName : QString();
}

void PrescriptionBuilderForm::selectMedicine(int row)
{
    if (row < 0 || row >= _results.records().size())
        return;
    // The form keeps its own Medicine rather than the row, because the next search can change what
    // the rows hold. Clearing the custom name keeps the two kinds of choice exclusive.
    _selected = _results.records().at(row);
    _customName.reset();
    Q_EMIT selectionChanged();
}

void PrescriptionBuilderForm::chooseCustom()
{
    const QString name = _text(u"search"_s).trimmed();
    if (name.isEmpty())
        return;
    _customName = name;
    _selected.reset();
    Q_EMIT selectionChanged();
}

// Does nothing until a medicine or a custom name is chosen; text merely typed into the search is
// not enough.
void PrescriptionBuilderForm::addSelectedMedicine()
{
    const QString customName = _customName.value_or(QString()).trimmed();
    if (!_selected && customName.isEmpty())
        return;
    const QString unit = _text(u"durationUnit"_s);
    // Name and strength are written into the line itself, so it can be shown without looking the
    // medicine up. A custom medicine has no medicineId and takes its strength from the text field;
    // for a selected one that field is ignored and the medicine's own strength is used.
    PrescriptionItem::Fields line { .id = newId(),
        .prescriptionId = _prescriptionId,
        .medicineId = _selected ? std::optional<QString>(_selected->fields().id) : std::nullopt,
        .medicineNameSnapshot = _selected ? _selected->fields().medicineName : customName,
        .strengthSnapshot
        = _selected ? _selected->fields().strength : trimmedTextOrNone(_text(u"strength"_s)),
        .dosage = _text(u"dosage"_s).trimmed(),
        .frequency = _text(u"frequency"_s).trimmed(),
        .duration = _text(u"duration"_s).trimmed(),
        .durationUnit = unit.isEmpty() ? u"days"_s : unit,
        .route = _text(u"route"_s).trimmed(),
        .instructions = _text(u"instructions"_s).trimmed(),
        .createdAt = clock().now() };
    _items.append(PrescriptionItem(std::move(line)));
    // Only what belongs to this medicine is cleared. Dosage, frequency, duration, route and
    // instructions stay as the starting point for the next line. The signals wait until everything
    // is reset, so that no handler sees a half-cleared form.
    _selected.reset();
    _customName.reset();
    _texts.insert(u"strength"_s, QString());
    _texts.insert(u"search"_s, QString());
    Q_EMIT linesChanged();
    Q_EMIT textsChanged();
    Q_EMIT selectionChanged();
    // The search text was emptied directly in the map, past setText(), so the search has to be
    // started here.
    _search();
}

void PrescriptionBuilderForm::removeItem(int index)
{
    if (index < 0 || index >= _items.size())
        return;
    _items.removeAt(index);
    Q_EMIT linesChanged();
}

// Optional parts are left out rather than shown blank. "Abc" with strength "500 mg" and the
// initial texts gives the title "Abc (500 mg)" and the subtitle "1 tablet • 1-0-1 • 5 days •
// Oral".
QVariantList PrescriptionBuilderForm::lineEntries() const
{
    QVariantList entries;
    for (const PrescriptionItem &item : _items) {
        QString title = item->medicineNameSnapshot;
        if (!item->strengthSnapshot.value_or(QString()).isEmpty())
            title += u" ("_s + *item->strengthSnapshot + u')';
        QStringList parts;
        const auto add = [&parts](const QString &part) {
            if (!part.isEmpty())
                parts.append(part);
        };
        add(item->dosage.value_or(QString()));
        add(item->frequency.value_or(QString()));
        const QString duration = item->duration.value_or(QString());
        // The unit is shown only with a duration, so an empty duration does not leave a lone
        // "days".
        if (!duration.isEmpty())
            add(duration + u' ' + item->durationUnit.value_or(u"days"_s));
        add(item->route.value_or(QString()));
        entries.append(QVariantMap { { u"title"_s, title }, { u"subtitle"_s, parts.join(u" • "_s) } });
    }
    return entries;
}

QString PrescriptionBuilderForm::linesHeading() const
{
    return u"Prescription (%1)"_s.arg(_items.size());
}

QStringList PrescriptionBuilderForm::doctorLabels() const
{
    return DoctorChoice::labels(_doctors);
}

int PrescriptionBuilderForm::doctorIndex() const
{
    return DoctorChoice::shownIndex(_doctors, _doctorId);
}

void PrescriptionBuilderForm::chooseDoctor(int index)
{
    // The index counts in the list behind doctorLabels(). The id is kept instead of the index, so
    // the choice still holds when a reload reorders the doctors.
    _doctorId = DoctorChoice::idAt(_doctors, index);
    Q_EMIT doctorsChanged();
}

QVariant PrescriptionBuilderForm::savedPrescription() const
{
    return _saved ? QVariant::fromValue(*_saved) : QVariant();
}

Prescription PrescriptionBuilderForm::buildPrescription() const
{
    // The clock is read once, so that the prescription date and the creation time are equal. A
    // missing patient or visit becomes an empty id.
    const DateTime now = clock().now();
    return Prescription({ .id = _prescriptionId,
        .visitId = _visit ? _visit->fields().id : QString(),
        .patientId = _patient ? _patient->fields().id : QString(),
        .doctorId = _doctorId,
        .prescriptionDate = now,
        .instructions = _text(u"generalInstructions"_s).trimmed(),
        .createdAt = now,
        .items = _items });
}

void PrescriptionBuilderForm::save()
{
    // Tested before the busy check, so the hint appears whatever state the form is in.
    if (_items.isEmpty()) {
        service(snackBarProvider).show(u"Add at least one medicine before saving."_s);
        return;
    }
    if (!container() || busy())
        return;
    // The task is not awaited: its result reaches the form through the state followed in
    // bindContainer().
    auto creating = container()->read(prescriptionCreationProvider)->create(buildPrescription());
    Q_UNUSED(creating)
}

void PrescriptionBuilderForm::leave()
{
    service(pageNavigatorProvider)
        .backOr(_patient ? u"/patients/"_s + _patient->fields().id : u"/dashboard"_s);
}

void PrescriptionBuilderForm::printSaved()
{
    if (!_saved)
        return;
    auto printing = printPrescription(*_saved);
    Q_UNUSED(printing)
}

// The prescription is taken by value because the coroutine outlasts the call, and _saved may be
// replaced or cleared while the dialog is open.
QCoro::Task<void> PrescriptionBuilderForm::printPrescription(Prescription prescription)
{
    // The page can be closed during a wait, so self is tested again after each co_await before a
    // member is used.
    QPointer<PrescriptionBuilderForm> self(this);
    auto asking = service(dialogHostProvider)
                      .choose(u"Print Prescription"_s,
                          { DialogChoice { u"A4 (office printer)"_s, u"a4"_s },
                              DialogChoice { u"Thermal Receipt (80mm)"_s, u"thermal"_s } });
    const std::optional<QString> form = co_await std::move(asking);
    // Ends quietly when the dialog gave no choice or the patient is gone.
    if (!form || !self || !self->container() || !self->_patient)
        co_return;
    QPointer<ProviderContainer> container = self->container();
    // Copied before the next wait, so a patient set meanwhile does not end up on this printout.
    const Patient patient = *self->_patient;
    try {
        auto naming = printedClinicName(*container);
        const QString clinicName = co_await std::move(naming);
        if (!self || !container)
            co_return;
        std::optional<QString> doctorName;
        for (const Doctor &doctor : self->_doctors) {
            if (self->_doctorId && doctor->id == *self->_doctorId) {
                doctorName = doctor->fullName;
                break;
            }
        }
        // Reached when no doctor was chosen, and also when the chosen id is not in the loaded
        // list; the signed-in user's name is printed instead. With nobody signed in, the name
        // stays empty.
        if (!doctorName) {
            const SignedInProfile &profile = container->read(signedInProfileProvider);
            if (const std::optional<UserProfile> user = profile ? profile() : std::nullopt)
                doctorName = user->fields().fullName;
        }
        auto printing
            = printPrescriptionDocument(*container, *form, clinicName, doctorName, patient, prescription);
        co_await std::move(printing);
    } catch (...) {
        // Printing problems are not shown on the page; they stay in the log.
        qCWarning(lcPrescriptionBuilder)
            << "Printing the prescription failed:" << failureText(std::current_exception());
    }
}

} // namespace tovira
