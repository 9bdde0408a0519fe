/*
 * Connects the doctors page to its live list, row model, dialog form and notifier by handing them
 * all to the shared page base.
 */
#include "features/doctors/screens/doctors_view.h"

#include "features/doctors/providers/doctor_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DoctorsView::DoctorsView(QObject *parent)
    : SwitchableRecordPageView(u"Failed to load doctors: "_s, parent)
{
    // Called in the body because both members must be constructed before use.
    bindSwitchablePage(allDoctorsProvider, &_doctors, &_dialog, doctorFormProvider, &Doctor::Fields::fullName,
        { u"doctor"_s, u" will no longer appear in doctor pickers. Existing records are unaffected."_s,
            u" will become available again in doctor pickers."_s });
}

} // namespace tovira
