/*
 * Carries the schedule and edit dialog from opening to saving. open() starts a task that waits for
 * the active doctors, fills the fields from the given appointment or with defaults, and emits
 * ready. User input then changes those fields and emits changed, and handleSave() builds a record
 * from them for the appointment notifier. Every task holds a QPointer to the form and checks it
 * after each wait; picking and saving also check _shown, so an answer that finds the form gone or
 * the dialog closed is dropped.
 */
#include "features/appointments/screens/appointment_dialog_form.h"

#include "core/theme/dialog_host.h"
#include "core/utils/clock.h"
#include "core/utils/notifying_setter.h"
#include "core/utils/trimmed_text.h"
#include "features/appointments/providers/appointment_providers.h"
#include "features/appointments/screens/appointment_operations.h"
#include "features/auth/providers/auth_providers.h"
#include "features/doctors/providers/doctor_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "platform/providers/shell_service_providers.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

AppointmentDialogForm::AppointmentDialogForm(QObject *parent)
    : HolderStateForm(parent)
{
    // The searching property notifies through changed, so the picker's own signal has to be passed
    // on.
    connect(&_picker, &PatientPicker::searchingChanged, this, &AppointmentDialogForm::changed);
}

AppointmentDialogForm::~AppointmentDialogForm() = default;

void AppointmentDialogForm::bindContainer(ProviderContainer * /*container*/) { }

void AppointmentDialogForm::open(std::optional<Appointment> existing)
{
    detachAppointmentOperation(_open(std::move(existing)));
}

// When the view has no appointment with this id, nothing opens and ready is not emitted.
void AppointmentDialogForm::openEdit(AppointmentsView *appointments, const QString &id)
{
    if (!appointments)
        return;
    if (auto found = appointments->appointment(id))
        open(std::move(found));
}

QCoro::Task<void> AppointmentDialogForm::_open(std::optional<Appointment> existing)
{
    QPointer<AppointmentDialogForm> self(this);
    if (!container())
        co_return;
    const QList<Doctor> doctors = co_await container()->future(activeDoctorsProvider);
    if (!self || !container())
        co_return;
    // The state is replaced only after the wait, in one go, so the fields never mix two
    // appointments.
    _existing = std::move(existing);
    _selected.reset();
    _picker.clear();
    setErrorText({});
    setBusy(false);
    _doctors = doctors;
    _doctorId.reset();
    _unlistedDoctor.reset();
    _keepUnlistedDoctor = true;
    // Read once per opening; every patient search of this dialog uses this clinic.
    _clinicId = container()->read(currentClinicIdProvider);
    if (_existing) {
        _patientText = _existing->fields().patientName;
        _reason = _existing->fields().reason.value_or(QString());
        _notes = _existing->fields().notes.value_or(QString());
        _scheduledAt = _existing->fields().scheduledAt;
        _status = _existing->fields().status;
        if (const auto &name = _existing->fields().doctorName) {
            for (const Doctor &doctor : _doctors) {
                // The appointment stores a name and no doctor id, so the match is by name; of two
                // active doctors with the same name the first is taken.
                if (doctor->fullName == *name) {
                    _doctorId = doctor->id;
                    break;
                }
            }
            // The appointment names its doctor by the name it had then: after a rename or a
            // deactivation no active doctor matches, and saving any other change would clear it.
            if (!_doctorId && !name->isEmpty())
                _unlistedDoctor = *name;
        }
    } else {
        _patientText.clear();
        _reason.clear();
        _notes.clear();
        _scheduledAt = clock().now().addSecs(3600);
        _status = u"scheduled"_s;
    }
    _shown = true;
    // changed comes before ready, so bindings already show the new values when the page reacts to
    // ready.
    Q_EMIT changed();
    Q_EMIT ready();
}

QString AppointmentDialogForm::title() const
{
    return editing() ? u"Edit Appointment"_s : u"Schedule Appointment"_s;
}

void AppointmentDialogForm::typePatient(const QString &text)
{
    // An edited appointment keeps its patient. The equality test matters after selectResult(),
    // which sets the text itself: a field echoing that text back would otherwise drop the
    // selection just made.
    if (editing() || text == _patientText)
        return;
    _patientText = text;
    _selected.reset();
    Q_EMIT changed();
    _picker.search(container() ? container()->read(patientRepositoryProvider) : nullptr, text, _clinicId);
}

void AppointmentDialogForm::selectResult(int index)
{
    const Patient *chosen = _picker.patientAt(index);
    if (!chosen)
        return;
    // The pointer comes from the picker, so the patient is copied before the picker is cleared.
    _selected = *chosen;
    _patientText = _selected->fields().fullName;
    _picker.clear();
    Q_EMIT changed();
}

QString AppointmentDialogForm::selectedText() const
{
    return _selected ? u"Selected: "_s + _selected->fields().fullName : QString();
}

int AppointmentDialogForm::_firstDoctorIndex() const
{
    return _unlistedDoctor ? 2 : 1;
}

QStringList AppointmentDialogForm::doctorChoices() const
{
    QStringList choices { u"Not specified"_s };
    if (_unlistedDoctor)
        choices.append(*_unlistedDoctor);
    for (const Doctor &doctor : _doctors)
        choices.append(doctor->fullName);
    return choices;
}

int AppointmentDialogForm::doctorIndex() const
{
    if (_doctorId) {
        for (int i = 0; i < _doctors.size(); ++i) {
            if (_doctors.at(i)->id == *_doctorId)
                return i + _firstDoctorIndex();
        }
        return 0;
    }
    return _unlistedDoctor && _keepUnlistedDoctor ? 1 : 0;
}

// With an unlisted doctor the active ones start at 2: index 2 gives doctor 0, while 1 and 0 give
// -1 and -2 and clear the id. Index 1 alone keeps the unlisted name, which stays among the choices
// either way.
void AppointmentDialogForm::setDoctorIndex(int index)
{
    if (index == doctorIndex())
        return;
    const int doctor = index - _firstDoctorIndex();
    _keepUnlistedDoctor = _unlistedDoctor && index == 1;
    if (doctor >= 0 && doctor < _doctors.size())
        _doctorId = _doctors.at(doctor)->id;
    else
        _doctorId.reset();
    Q_EMIT changed();
}

void AppointmentDialogForm::setReason(const QString &reason)
{
    setNotifying(this, _reason, reason, &AppointmentDialogForm::changed);
}

void AppointmentDialogForm::setNotes(const QString &notes)
{
    setNotifying(this, _notes, notes, &AppointmentDialogForm::changed);
}

QStringList AppointmentDialogForm::statusChoices() const
{
    return { u"scheduled"_s, u"confirmed"_s, u"checked_in"_s, u"completed"_s, u"cancelled"_s };
}

void AppointmentDialogForm::setStatus(const QString &status)
{
    setNotifying(this, _status, status, &AppointmentDialogForm::changed);
}

void AppointmentDialogForm::pickDateTime()
{
    detachAppointmentOperation(_pickDateTime());
}

QCoro::Task<void> AppointmentDialogForm::_pickDateTime()
{
    QPointer<AppointmentDialogForm> self(this);
    const DateTime now = clock().now();
    DialogHost *dialogs = &service(dialogHostProvider);
    // The days offered run from yesterday to 365 days ahead. Cancelling this picker or the time
    // picker leaves the scheduled time as it was.
    const std::optional<QDate> day = co_await dialogs->pickDate(
        now.addSecs(-86400).localDate(), now.addSecs(31536000).localDate(), _scheduledAt.localDate());
    if (!self || !_shown || !day)
        co_return;
    const std::optional<QTime> time = co_await dialogs->pickTime(_scheduledAt.toLocal().time());
    if (!self || !_shown || !time)
        co_return;
    // Only hour and minute are taken over, so the seconds become zero.
    _scheduledAt = DateTime::fromLocal(*day, QTime(time->hour(), time->minute()));
    Q_EMIT changed();
}

std::optional<QString> AppointmentDialogForm::_doctorName() const
{
    for (const Doctor &doctor : _doctors) {
        if (_doctorId && doctor->id == *_doctorId)
            return doctor->fullName;
    }
    if (!_doctorId && _unlistedDoctor && _keepUnlistedDoctor)
        return _unlistedDoctor;
    return std::nullopt;
}

void AppointmentDialogForm::save()
{
    // handleSave() sets busy before its first wait, so a second press during a save starts
    // nothing.
    if (!busy())
        detachAppointmentOperation(handleSave());
}

QCoro::Task<void> AppointmentDialogForm::handleSave()
{
    QPointer<AppointmentDialogForm> self(this);
    // Typed text alone carries no patient id, so a new appointment needs a chosen search result.
    if (!editing() && !_selected) {
        setErrorText(u"Please select a patient from the search results."_s);
        co_return;
    }
    if (!container())
        co_return;
    setBusy(true);
    setErrorText({});
    const DateTime now = clock().now();
    Appointment::Fields fields;
    fields.id = _existing ? _existing->fields().id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // While editing nothing is selected, so the patient comes from the existing appointment, as do
    // the id and creation time.
    fields.patientId = _selected ? _selected->fields().id : _existing->fields().patientId;
    fields.patientName = _selected ? _selected->fields().fullName : _existing->fields().patientName;
    fields.scheduledAt = _scheduledAt;
    fields.status = _status;
    fields.reason = trimmedTextOrNone(_reason);
    fields.notes = trimmedTextOrNone(_notes);
    fields.doctorName = _doctorName();
    fields.createdAt = _existing ? _existing->fields().createdAt : now;
    fields.updatedAt = now;
    const bool wasEditing = editing();
    // The local shared pointer keeps the notifier alive during the wait and for reading its error
    // text afterwards.
    std::shared_ptr<AppointmentNotifier> holder = container()->read(appointmentActionProvider);
    bool done = false;
    if (wasEditing)
        done = co_await holder->update(Appointment(fields));
    else
        done = co_await holder->create(Appointment(fields));
    // busy stays set on this path; the next _open() clears it.
    if (!self || !_shown)
        co_return;
    if (done) {
        _shown = false;
        setBusy(false);
        Q_EMIT saved(wasEditing ? u"Appointment updated."_s : u"Appointment scheduled."_s);
        co_return;
    }
    setBusy(false);
    // After a failure the dialog stays shown with its fields untouched, so the user can try again.
    setErrorText(holder->errorText());
}

void AppointmentDialogForm::close()
{
    _shown = false;
    _picker.clear();
}

} // namespace tovira
