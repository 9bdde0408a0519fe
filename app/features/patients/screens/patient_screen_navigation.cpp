#include "features/patients/screens/patient_screen_navigation.h"

#include "core/navigation/back_navigation.h"
#include "routes/app_router.h"

namespace tovira::PatientScreenNavigation {

void replaceWith(PageNavigator &navigator, const QString &path, const QVariant &extra)
{
    navigator.replace(path, extra);
}

void open(PageNavigator &navigator, const QString &path, const QVariant &extra)
{
    navigator.push(path, extra);
}

void backOr(PageNavigator &navigator, const QString &fallbackRoute)
{
    if (AppRouter *router = navigator.router())
        BackNavigation::backOr(*router, fallbackRoute);
}

} // namespace tovira::PatientScreenNavigation
