#include "features/medicines/screens/medicine_management_view.h"

#include "core/navigation/back_navigation.h"
#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "features/medicines/providers/medicine_providers.h"
#include "main/app_services.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

MedicineManagementView::MedicineManagementView(QObject *parent)
    : QObject(parent)
    , _container(AppServices::instance()->container())
{
    connect(&_medicines, &RecordListModel::rowsDelivered, this, &MedicineManagementView::countsChanged);
    connect(&_medicines, &RecordListModel::statusChanged, this, &MedicineManagementView::statusChanged);
    _dialog.setContainer(_container);
    if (_container)
        bindListModel(*_container, allMedicinesProvider, &_medicines);
}

int MedicineManagementView::active() const
{
    const QList<Medicine> &all = _medicines.records();
    return int(std::count_if(all.cbegin(), all.cend(), [](const Medicine &m) { return m.isActive(); }));
}

QString MedicineManagementView::failureText() const
{
    return _medicines.errorMessage().isEmpty() ? QString()
                                               : u"Failed to load medicines: "_s + _medicines.errorMessage();
}

bool MedicineManagementView::loading() const
{
    // A reload keeps the rows it has; only the first load shows the spinner.
    return _medicines.loading() && _medicines.rowCount() == 0 && _medicines.errorMessage().isEmpty();
}

void MedicineManagementView::refresh()
{
    if (_container)
        _container->invalidate(allMedicinesProvider);
}

void MedicineManagementView::back()
{
    if (AppRouter *router = AppServices::instance()->router())
        BackNavigation::backOr(*router, u"/dashboard"_s);
}

void MedicineManagementView::openAdd()
{
    _dialog.start(std::nullopt);
    Q_EMIT dialogRequested();
}

void MedicineManagementView::openEdit(int row)
{
    if (row < 0 || row >= _medicines.rowCount())
        return;
    _dialog.start(_medicines.records().at(row));
    Q_EMIT dialogRequested();
}

void MedicineManagementView::confirmToggleActive(int row)
{
    if (row < 0 || row >= _medicines.rowCount())
        return;
    _confirmToggleActive(_medicines.records().at(row));
}

QCoro::Task<void> MedicineManagementView::_confirmToggleActive(Medicine medicine)
{
    QPointer<MedicineManagementView> self(this);
    const bool wasActive = medicine.isActive();
    const QString &name = medicine.medicineName();
    const bool confirmed = co_await AppServices::instance()->dialogs()->confirm(
        wasActive ? u"Disable medicine?"_s : u"Enable medicine?"_s,
        wasActive ? name
                + u" will no longer appear when building new prescriptions. Existing prescriptions are unaffected."_s
                  : name + u" will become available again in the prescription builder."_s,
        wasActive ? u"Disable"_s : u"Enable"_s);
    if (!confirmed || !self || !_container)
        co_return;
    const std::shared_ptr<MedicineNotifier> notifier = _container->read(medicineFormProvider);
    const bool switched = co_await notifier->setActive(medicine.id(), !wasActive);
    if (!self)
        co_return;
    const QString failure = notifier->errorText();
    AppServices::instance()->snackBar()->show(switched ? name + (wasActive ? u" disabled."_s : u" enabled."_s)
            : failure.isEmpty()                        ? u"Failed to update medicine."_s
                                                       : failure);
}

} // namespace tovira
