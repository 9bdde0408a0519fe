#include "features/doctors/screens/doctors_view.h"

#include "core/navigation/back_navigation.h"
#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "features/doctors/providers/doctor_providers.h"
#include "main/app_services.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DoctorsView::DoctorsView(QObject *parent)
    : QObject(parent)
    , _container(AppServices::instance()->container())
{
    connect(&_doctors, &RecordListModel::rowsDelivered, this, &DoctorsView::countsChanged);
    connect(&_doctors, &RecordListModel::statusChanged, this, &DoctorsView::statusChanged);
    _dialog.setContainer(_container);
    if (_container)
        bindListModel(*_container, allDoctorsProvider, &_doctors);
}

int DoctorsView::active() const
{
    const QList<Doctor> &all = _doctors.records();
    return int(std::count_if(all.cbegin(), all.cend(), [](const Doctor &d) { return d.fields().isActive; }));
}

QString DoctorsView::failureText() const
{
    return _doctors.errorMessage().isEmpty() ? QString()
                                             : u"Failed to load doctors: "_s + _doctors.errorMessage();
}

bool DoctorsView::loading() const
{
    // A reload keeps the rows it has; only the first load shows the spinner.
    return _doctors.loading() && _doctors.rowCount() == 0 && _doctors.errorMessage().isEmpty();
}

void DoctorsView::refresh()
{
    if (_container)
        _container->invalidate(allDoctorsProvider);
}

void DoctorsView::back()
{
    if (AppRouter *router = AppServices::instance()->router())
        BackNavigation::backOr(*router, u"/dashboard"_s);
}

void DoctorsView::openAdd()
{
    _dialog.start(std::nullopt);
    Q_EMIT dialogRequested();
}

void DoctorsView::openEdit(int row)
{
    if (row < 0 || row >= _doctors.rowCount())
        return;
    _dialog.start(_doctors.records().at(row));
    Q_EMIT dialogRequested();
}

void DoctorsView::confirmToggleActive(int row)
{
    if (row < 0 || row >= _doctors.rowCount())
        return;
    _confirmToggleActive(_doctors.records().at(row));
}

QCoro::Task<void> DoctorsView::_confirmToggleActive(Doctor doctor)
{
    QPointer<DoctorsView> self(this);
    const bool wasActive = doctor.fields().isActive;
    const QString &name = doctor.fields().fullName;
    const bool confirmed = co_await AppServices::instance()->dialogs()->confirm(
        wasActive ? u"Disable doctor?"_s : u"Enable doctor?"_s,
        wasActive ? name + u" will no longer appear in doctor pickers. Existing records are unaffected."_s
                  : name + u" will become available again in doctor pickers."_s,
        wasActive ? u"Disable"_s : u"Enable"_s);
    if (!confirmed || !self || !_container)
        co_return;
    const std::shared_ptr<DoctorNotifier> notifier = _container->read(doctorFormProvider);
    const bool switched = co_await notifier->setActive(doctor.fields().id, !wasActive);
    if (!self)
        co_return;
    const QString failure = notifier->errorText();
    AppServices::instance()->snackBar()->show(switched ? name + (wasActive ? u" disabled."_s : u" enabled."_s)
            : failure.isEmpty()                        ? u"Failed to update doctor."_s
                                                       : failure);
}

} // namespace tovira
