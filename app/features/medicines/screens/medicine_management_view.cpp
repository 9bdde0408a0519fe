/*
 * Wires the medicines page: the constructor joins the list, the dialog form, their two providers
 * and the switch texts through the base class.
 */
#include "features/medicines/screens/medicine_management_view.h"

#include "features/medicines/providers/medicine_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

MedicineManagementView::MedicineManagementView(QObject *parent)
    : SwitchableRecordPageView(u"Failed to load medicines: "_s, parent)
{
    // The list and the form are already built here, so their addresses can be handed over.
    bindSwitchablePage(medicinePagesProvider, &_medicines, &_dialog, medicineFormProvider,
        &Medicine::Fields::medicineName,
        { u"medicine"_s,
            u" will no longer appear when building new prescriptions. Existing prescriptions are unaffected."_s,
            u" will become available again in the prescription builder."_s });
    countBy(medicineCountsProvider);
}

} // namespace tovira
