#include "features/patients/screens/patient_screen_navigation.h"

#include "core/navigation/back_navigation.h"
#include "main/app_services.h"

namespace tovira::PatientScreenNavigation {

void replaceWith(const QString &path, const QVariant &extra)
{
    AppServices::instance()->replace(path, extra);
}

void open(const QString &path, const QVariant &extra)
{
    AppServices::instance()->push(path, extra);
}

void backOr(const QString &fallbackRoute)
{
    if (AppRouter *router = AppServices::instance()->router())
        BackNavigation::backOr(*router, fallbackRoute);
}

} // namespace tovira::PatientScreenNavigation
