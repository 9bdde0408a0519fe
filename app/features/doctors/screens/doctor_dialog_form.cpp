#include "features/doctors/screens/doctor_dialog_form.h"

#include "core/theme/snack_bar_queue.h"
#include "core/utils/clock.h"
#include "features/doctors/providers/doctor_providers.h"
#include "main/app_services.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

DoctorDialogForm::DoctorDialogForm(QObject *parent)
    : RecordDialogForm(parent)
{
}

void DoctorDialogForm::start(std::optional<Doctor> existing)
{
    _existing = std::move(existing);
    _newId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Doctor::Fields f = _existing ? _existing->fields() : Doctor::Fields {};
    _fullName = f.fullName;
    _specialization = f.specialization.value_or(QString());
    _qualification = f.qualification.value_or(QString());
    _phone = f.phone.value_or(QString());
    _email = f.email.value_or(QString());
    _nameError.clear();
    Q_EMIT fieldsChanged();
    open();
}

QString DoctorDialogForm::title() const
{
    return editing() ? u"Edit Doctor"_s : u"Add Doctor"_s;
}

Doctor DoctorDialogForm::doctor() const
{
    const DateTime now = Clock::now();
    return Doctor({ .id = _existing ? _existing->fields().id : _newId,
        .fullName = _fullName.trimmed(),
        .specialization = trimmedOrNone(_specialization),
        .qualification = trimmedOrNone(_qualification),
        .phone = trimmedOrNone(_phone),
        .email = trimmedOrNone(_email),
        .isActive = _existing ? _existing->fields().isActive : true,
        .createdAt = _existing ? _existing->fields().createdAt : now,
        .updatedAt = now });
}

void DoctorDialogForm::save()
{
    if (_saving)
        return;
    _save();
}

QCoro::Task<void> DoctorDialogForm::_save()
{
    _nameError = _fullName.trimmed().isEmpty() ? u"Doctor name is required"_s : QString();
    Q_EMIT stateChanged();
    if (!_nameError.isEmpty() || !_container)
        co_return;
    const bool editing = this->editing();
    const std::shared_ptr<DoctorNotifier> notifier = _container->read(doctorFormProvider);
    const Doctor saved = doctor();
    // The task is named before it is awaited (a lambda temporary inside co_await is destroyed twice).
    auto saving = awaitSave(
        [notifier, saved, editing] { return editing ? notifier->updateDoctor(saved) : notifier->createDoctor(saved); },
        notifier, editing ? u"Doctor updated."_s : u"Doctor added."_s);
    co_await std::move(saving);
}

} // namespace tovira
