#include "features/medicines/screens/medicine_management_view.h"

#include "features/medicines/providers/medicine_providers.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

MedicineManagementView::MedicineManagementView(QObject *parent)
    : SwitchableRecordPageView(u"Failed to load medicines: "_s, parent)
{
    bindPage(allMedicinesProvider, &_medicines, &_dialog);
}

int MedicineManagementView::active() const
{
    const QList<Medicine> &all = _medicines.records();
    return int(std::count_if(all.cbegin(), all.cend(), [](const Medicine &m) { return m.isActive(); }));
}

void MedicineManagementView::confirmToggleActive(int row)
{
    const Medicine *medicine = _medicines.recordAtRow(row);
    if (!medicine)
        return;
    confirmSwitch(medicineFormProvider, medicine->id(), medicine->medicineName(), medicine->isActive(),
        { u"medicine"_s,
            u" will no longer appear when building new prescriptions. Existing prescriptions are unaffected."_s,
            u" will become available again in the prescription builder."_s });
}

} // namespace tovira
