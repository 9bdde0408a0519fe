/*
 * Swaps a QML-side object's container and has the subclass bind again.
 */
#include "platform/providers/container_bound.h"

namespace tovira {

void ContainerBound::setContainer(ProviderContainer *container)
{
    if (container == _container)
        return;
    // Must precede bindContainer, whose keep() calls add to this same list.
    _subscriptions.clear();
    _container = container;
    bindContainer(container);
    Q_EMIT containerChanged();
}

} // namespace tovira
