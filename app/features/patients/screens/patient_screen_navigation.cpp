/*
 * Passes the patient pages' route changes straight to the given navigator, as a replace or a push.
 */
#include "features/patients/screens/patient_screen_navigation.h"

namespace tovira::PatientScreenNavigation {

void replaceWith(PageNavigator &navigator, const QString &path, const QVariant &extra)
{
    navigator.replace(path, extra);
}

void open(PageNavigator &navigator, const QString &path, const QVariant &extra)
{
    navigator.push(path, extra);
}

} // namespace tovira::PatientScreenNavigation
