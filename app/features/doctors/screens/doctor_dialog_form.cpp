/*
 * Moves a doctor between its stored record and the dialog's editable texts. start() copies the
 * record in, checkFields() tests the name, and submit() passes the doctor() result to the
 * notifier. Throughout, _existing decides whether this is an edit or an add.
 */
#include "features/doctors/screens/doctor_dialog_form.h"

#include "core/utils/clock.h"
#include "core/utils/trimmed_text.h"
#include "features/doctors/providers/doctor_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DoctorDialogForm::DoctorDialogForm(QObject *parent)
    : RecordEditForm(u"Doctor"_s, parent)
{
}

void DoctorDialogForm::start(std::optional<Doctor> existing)
{
    // Stored first, because the argument is empty of use once moved and the lines below read
    // _existing.
    _existing = std::move(existing);
    const Doctor::Fields f = _existing ? _existing->fields() : Doctor::Fields {};
    _fullName = f.fullName;
    _specialization = f.specialization.value_or(QString());
    _qualification = f.qualification.value_or(QString());
    _phone = f.phone.value_or(QString());
    _email = f.email.value_or(QString());
    _nameError.clear();
    openFor(_existing.has_value());
}

Doctor DoctorDialogForm::doctor() const
{
    const DateTime now = clock().now();
    // An edit keeps the id, active flag and creation time; a new doctor gets a fresh id, starts
    // active and has equal creation and update times.
    return Doctor({ .id = _existing ? _existing->fields().id : newId(),
        .fullName = _fullName.trimmed(),
        .specialization = trimmedTextOrNone(_specialization),
        .qualification = trimmedTextOrNone(_qualification),
        .phone = trimmedTextOrNone(_phone),
        .email = trimmedTextOrNone(_email),
        .isActive = _existing ? _existing->fields().isActive : true,
        .createdAt = _existing ? _existing->fields().createdAt : now,
        .updatedAt = now });
}

bool DoctorDialogForm::checkFields()
{
    // A name of spaces alone counts as empty, matching the trim in doctor().
    _nameError = _fullName.trimmed().isEmpty() ? u"Doctor name is required"_s : QString();
    return _nameError.isEmpty();
}

QCoro::Task<void> DoctorDialogForm::submit(ProviderContainer &container)
{
    return saveThrough(container.read(doctorFormProvider), &DoctorNotifier::createDoctor,
        &DoctorNotifier::updateDoctor, doctor());
}

} // namespace tovira
