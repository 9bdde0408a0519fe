#include "main/clinic_app.h"

#include "core/theme/snack_bar_queue.h"
#include "core/theme/startup_milestones.h"
#include "features/auth/providers/auth_providers.h"
#include "features/security/providers/app_lock_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "main/app_services.h"
#include "routes/router_provider.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoot, "tovira.shell.root")

namespace tovira {

namespace {

QCoro::Task<void> requestSync(std::shared_ptr<SyncStateNotifier> controller)
{
    try {
        co_await controller->syncNow();
    } catch (const std::exception &error) {
        qCWarning(lcRoot) << "sync request failed:" << error.what();
    }
}

} // namespace

ClinicApp::ClinicApp(ProviderContainer &container, AppServices *services, QObject *parent)
    : QObject(parent)
    , _container(container)
    , _services(services)
{
    if (_services)
        _services->setContainer(&_container);

    _subscriptions.push_back(_container.listen(
        routerProvider,
        [this](const std::shared_ptr<AppRouter> &router) {
            // The old router goes only after the screens have let go of it.
            auto previous = std::exchange(_router, router);
            if (_services)
                _services->setRouter(_router.get());
            Q_EMIT routerChanged();
        },
        true));

    _subscriptions.push_back(_container.listen(
        themeModeProvider,
        [this](ThemeMode mode) {
            _dark = mode == ThemeMode::dark;
            if (_services)
                _services->setDarkTheme(_dark);
            Q_EMIT darkChanged();
        },
        true));

    // The start-up's first run waits until the first screen has its figures: its push reads
    // every pending row on the thread that runs the figures' statements too.
    _container.overrideWithValue(
        syncStartupGateProvider, SyncStartupGate([](QObject *context, std::function<void()> action) {
            StartupMilestones::instance()->afterStartupSettled(context, std::move(action));
        }));
    _subscriptions.push_back(_container.listen(
        syncControllerProvider,
        [this](const std::shared_ptr<SyncStateNotifier> &controller) {
            _sync = controller;
            if (_services)
                _services->setSync(_sync.get());
        },
        true));

    // Sign-out replaces the session holder (and the lock's) with the database under them.
    _subscriptions.push_back(_container.listen(
        authProvider,
        [this](const std::shared_ptr<AuthNotifier> &auth) {
            disconnect(_signOutFailure);
            _auth = auth;
            if (!_services)
                return;
            _services->setAuth(_auth.get());
            // Said at the root, over whichever page asked: the user stays signed in.
            if (_auth)
                _signOutFailure = connect(_auth.get(), &AuthNotifier::signOutFailed, this,
                    [this](const QString &message) { _services->snackBar()->show(message); });
        },
        true));

    if (_services) {
        _subscriptions.push_back(_container.listen(
            appLockProvider,
            [this](const std::shared_ptr<AppLockNotifier> &lock) {
                _appLock = lock;
                _services->setAppLock(_appLock.get());
            },
            true));
        _subscriptions.push_back(_container.listen(
            pendingChangesCountProvider,
            [this](const AsyncValue<qint64> &count) {
                _services->setPendingChanges(count.hasValue() ? int(count.value()) : -1);
            },
            true));
    }

    // No request for the profile present now: a restored session arrives as a later change.
    const auto idOf = [](const std::optional<SessionIdentity> &identity) {
        return identity ? std::optional<QString>(identity->userId) : std::nullopt;
    };
    _lastProfileId = idOf(_container.read(sessionIdentityProvider));
    _subscriptions.push_back(_container.listen(sessionIdentityProvider,
        [this, idOf](const std::optional<SessionIdentity> &identity) { profileIdChanged(idOf(identity)); }));
}

ClinicApp::~ClinicApp()
{
    disconnect(_signOutFailure);
    for (auto &subscription : _subscriptions)
        subscription.close();
    if (_services) {
        _services->setRouter(nullptr);
        _services->setAppLock(nullptr);
        _services->setSync(nullptr);
        _services->setAuth(nullptr);
        _services->setContainer(nullptr);
    }
}

void ClinicApp::profileIdChanged(const std::optional<QString> &id)
{
    const bool newUser = id && !id->isEmpty() && id != _lastProfileId;
    _lastProfileId = id;
    if (!newUser || !_sync)
        return;
    // A session restored at start-up syncs once the start-up has settled; a sign-in at once.
    StartupMilestones::instance()->afterStartupSettled(this, [weak = std::weak_ptr(_sync)] {
        if (auto controller = weak.lock())
            requestSync(controller);
    });
}

} // namespace tovira
