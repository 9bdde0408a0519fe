/*
 * Chooses between popping and the fallback route by asking the navigator first.
 */
#include "core/navigation/back_navigation.h"

namespace tovira {

void BackNavigation::backOr(Navigator &context, const QString &fallbackRoute)
{
    if (context.canPop())
        context.pop();
    else
        context.go(fallbackRoute);
}

} // namespace tovira
