#pragma once

#include "core/navigation/navigator.h"

#include <QString>

namespace tovira {

/// The back action of pages reached both by pushing and by direct navigation.
class BackNavigation
{
public:
    /// Pops the current page when one lies below it, else goes to the fallback route.
    static void backOr(Navigator &context, const QString &fallbackRoute);
};

} // namespace tovira
