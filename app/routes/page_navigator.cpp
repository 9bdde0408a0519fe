/*
 * Passes a page's back request to BackNavigation, doing nothing when there is no router.
 */
#include "routes/page_navigator.h"

#include "core/navigation/back_navigation.h"
#include "routes/app_router.h"

namespace tovira {

void PageNavigator::backOr(const QString &fallbackRoute) const
{
    if (AppRouter *current = router())
        BackNavigation::backOr(*current, fallbackRoute);
}

} // namespace tovira
