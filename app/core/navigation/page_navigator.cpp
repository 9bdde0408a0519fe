/*
 * Reads the router once, then leaves the choice between pop and fallback to BackNavigation.
 */
#include "core/navigation/page_navigator.h"

#include "core/navigation/back_navigation.h"

namespace tovira {

void PageNavigator::backOr(const QString &fallbackRoute) const
{
    if (Navigator *current = router())
        BackNavigation::backOr(*current, fallbackRoute);
}

} // namespace tovira
