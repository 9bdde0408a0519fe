#include "features/doctors/screens/doctors_view.h"

#include "features/doctors/providers/doctor_providers.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DoctorsView::DoctorsView(QObject *parent)
    : SwitchableRecordPageView(u"Failed to load doctors: "_s, parent)
{
    bindPage(allDoctorsProvider, &_doctors, &_dialog);
}

int DoctorsView::active() const
{
    const QList<Doctor> &all = _doctors.records();
    return int(std::count_if(all.cbegin(), all.cend(), [](const Doctor &d) { return d.fields().isActive; }));
}

void DoctorsView::confirmToggleActive(int row)
{
    const Doctor *doctor = _doctors.recordAtRow(row);
    if (!doctor)
        return;
    confirmSwitch(doctorFormProvider, doctor->fields().id, doctor->fields().fullName,
        doctor->fields().isActive,
        { u"doctor"_s, u" will no longer appear in doctor pickers. Existing records are unaffected."_s,
            u" will become available again in doctor pickers."_s });
}

} // namespace tovira
