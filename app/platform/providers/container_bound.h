#pragma once

#include "platform/providers/clock_provider.h"
#include "platform/providers/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tovira {

/// A service of the run registered in the container (snack bars, dialogs, navigation, platform
/// services). Throws std::logic_error without a container or when it was not registered there.
template<class T>
T &serviceIn(ProviderContainer *container, const Provider<T *> &provider)
{
    T *service = container ? container->read(provider) : nullptr;
    if (!service)
        throw std::logic_error(std::string("no ") + provider.name() + " registered in the container");
    return *service;
}

/// A QML-side object that reads providers: QML hands it the run's container, and it subscribes
/// again whenever that container changes.
class ContainerBound : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(tovira::ProviderContainer *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    [[nodiscard]] ProviderContainer *container() const { return _container; }
    void setContainer(ProviderContainer *container);

    /// A service of the run from the container held (see serviceIn()).
    template<class T>
    [[nodiscard]] T &service(const Provider<T *> &provider) const
    {
        return serviceIn(_container.data(), provider);
    }
    /// The clock of the container held; the device's while there is none.
    [[nodiscard]] const Clock &clock() const { return clockIn(_container.data()); }

Q_SIGNALS:
    void containerChanged();

protected:
    using QObject::QObject;

    /// The container changed to `container` (null when taken away); the subscriptions kept for
    /// the one before are already closed.
    virtual void bindContainer(ProviderContainer *container) = 0;
    /// Keeps a subscription until the container changes again.
    void keep(ProviderSubscription subscription) { _subscriptions.push_back(std::move(subscription)); }
    /// Follows a holder's state until the container changes.
    template<class P, class F>
    void followState(ProviderContainer &container, const P &provider, F onState)
    {
        keep(container.listenState(provider, std::move(onState)));
    }
    /// Follows an asynchronous provider's values, the current one first, until the container changes.
    template<class P, class F>
    void followValue(ProviderContainer &container, const P &provider, F onValue)
    {
        keep(container.listen(provider, std::move(onValue), true));
    }

private:
    QPointer<ProviderContainer> _container;
    std::vector<ProviderSubscription> _subscriptions;
};

} // namespace tovira
