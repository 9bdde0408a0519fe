#pragma once

#include "platform/providers/provider_container.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tovira {

class AppLockNotifier;
class AppRouter;
class AppServices;
class AuthNotifier;
class SyncStateNotifier;

/// The root of the running application: follows the router made for each signed-in user and
/// the theme mode, keeps the sync controller alive for the whole run, asks it for a run each
/// time a user becomes signed in, and hands all of it to the screens through AppServices.
class ClinicApp : public QObject
{
    Q_OBJECT

public:
    /// Builds at once: the router (which starts the session restore), the theme mode and the
    /// sync controller. services: where the screens find them; none in tests of the root alone.
    explicit ClinicApp(
        ProviderContainer &container, AppServices *services = nullptr, QObject *parent = nullptr);
    ~ClinicApp() override;

    [[nodiscard]] AppRouter *router() const { return _router.get(); }
    [[nodiscard]] bool dark() const { return _dark; }

Q_SIGNALS:
    void routerChanged();
    void darkChanged();

private:
    void profileIdChanged(const std::optional<QString> &id);

    ProviderContainer &_container;
    AppServices *_services = nullptr;
    std::shared_ptr<AppRouter> _router;
    std::shared_ptr<SyncStateNotifier> _sync;
    std::shared_ptr<AuthNotifier> _auth;
    std::shared_ptr<AppLockNotifier> _appLock;
    bool _dark = false;
    std::optional<QString> _lastProfileId;
    QMetaObject::Connection _signOutFailure;
    std::vector<ProviderSubscription> _subscriptions;
};

} // namespace tovira
