#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core/navigation/page_navigator.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/security/providers/app_lock_notifier.h"
#include "features/sync/providers/sync_state_notifier.h"
#include "platform/providers/provider_container.h"
#include "routes/app_router.h"
#include "routes/patient_by_id_loader.h"

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tovira {

class AppLifecycle;
class Clock;
class ProviderContainer;
class Clipboard;
class DialogHost;
class FreedMemoryRelease;
class FilePicker;
class SnackBarQueue;
class UrlLauncher;

/// The one door through which QML reaches the application's state holders and services.
///
/// It owns the shared UI services (snack bars, dialogs, life cycle, platform services) and
/// refers to state holders owned elsewhere. Tests install fakes before loading a screen.
///
/// The convention for screens: the properties here are typed, and a screen's QML hands what its
/// view needs to the view's typed property (`container: AppServices.container`); the view keeps
/// a `ProviderContainer *` and never casts a `QObject *`. The shared UI services (snack bars,
/// dialogs, navigation, platform services) are registered in the container handed to
/// setContainer(), and views read them from the container they hold (ContainerBound::service()),
/// so `instance()` stays in this folder.
///
/// The program makes one on first use of instance(); a test makes its own for each run of the
/// screens, and instance() is that one while it lives.
class AppServices : public QObject, public PageNavigator
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The shared UI services are declared ahead only; moc needs their whole types.
    Q_MOC_INCLUDE("core/theme/app_lifecycle.h")
    Q_MOC_INCLUDE("core/theme/dialog_host.h")
    Q_MOC_INCLUDE("core/theme/snack_bar_queue.h")
    Q_PROPERTY(tovira::AuthNotifier *auth READ auth NOTIFY authChanged)
    Q_PROPERTY(bool darkTheme READ darkTheme WRITE setDarkTheme NOTIFY darkThemeChanged)
    Q_PROPERTY(tovira::SnackBarQueue *snackBar READ snackBar CONSTANT)
    Q_PROPERTY(tovira::DialogHost *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(tovira::AppLifecycle *lifecycle READ lifecycle CONSTANT)
    Q_PROPERTY(tovira::AppRouter *router READ router NOTIFY routerChanged)
    Q_PROPERTY(tovira::AppLockNotifier *appLock READ appLock NOTIFY appLockChanged)
    Q_PROPERTY(tovira::SyncStateNotifier *sync READ sync NOTIFY syncChanged)
    /// The live number of changes waiting for synchronisation; -1 while not yet known.
    Q_PROPERTY(int pendingChanges READ pendingChanges NOTIFY pendingChangesChanged)
    /// The provider container of the run (a ProviderContainer), for controls that read providers.
    Q_PROPERTY(tovira::ProviderContainer *container READ container NOTIFY containerChanged)

public:
    /// The date pickers open on today by `clock`.
    explicit AppServices(const Clock &clock, QObject *parent = nullptr);
    ~AppServices() override;

    /// The newest services alive; made for the program (on the device's clock) when none is.
    [[nodiscard]] static AppServices *instance();
    static AppServices *create(QQmlEngine *engine, QJSEngine *);

    /// The session state holder (busy flag, error text, profile; login and signUp).
    [[nodiscard]] AuthNotifier *auth() const { return _auth; }
    void setAuth(AuthNotifier *auth);

    [[nodiscard]] bool darkTheme() const { return _darkTheme; }
    void setDarkTheme(bool dark);

    /// The router of the current session state; replaced at every change of that state.
    [[nodiscard]] AppRouter *router() const override { return _router; }
    void setRouter(AppRouter *router);
    /// The PIN lock state holder.
    [[nodiscard]] AppLockNotifier *appLock() const { return _appLock; }
    void setAppLock(AppLockNotifier *appLock);
    /// The sync controller.
    [[nodiscard]] SyncStateNotifier *sync() const { return _sync; }
    void setSync(SyncStateNotifier *sync);
    [[nodiscard]] int pendingChanges() const { return _pendingChanges; }
    void setPendingChanges(int count);
    /// The provider container of the run, for the pages that read providers themselves; the
    /// shared UI services are registered in it.
    void setContainer(ProviderContainer *container);
    [[nodiscard]] ProviderContainer *container() const;

    [[nodiscard]] SnackBarQueue *snackBar() const { return _snackBar; }
    [[nodiscard]] DialogHost *dialogs() const { return _dialogs; }
    [[nodiscard]] AppLifecycle *lifecycle() const { return _lifecycle; }

    [[nodiscard]] FilePicker &filePicker();
    [[nodiscard]] UrlLauncher &urlLauncher();
    [[nodiscard]] Clipboard &clipboard();
    void setFilePicker(std::unique_ptr<FilePicker> picker);
    void setUrlLauncher(std::unique_ptr<UrlLauncher> launcher);
    void setClipboard(std::unique_ptr<Clipboard> clipboard);

    /// Asks for the page of a route path to replace the page stack.
    Q_INVOKABLE void go(const QString &path, const QVariant &extra = QVariant()) override;
    /// Asks for the page of a route path to go on top of the page stack.
    Q_INVOKABLE void push(const QString &path, const QVariant &extra = QVariant()) override;
    /// Asks for the page of a route path to take the place of the current page.
    Q_INVOKABLE void replace(const QString &path, const QVariant &extra = QVariant()) override;
    /// Back to the page below, when there is one.
    Q_INVOKABLE void pop();
    /// The file of a routed page's screen, or an empty address while that screen does not exist.
    Q_INVOKABLE QUrl screenUrl(const QString &page) const;
    /// A loader of the patient with this id (owned by the caller).
    Q_INVOKABLE tovira::PatientByIdLoader *patientLoader(const QString &patientId);

Q_SIGNALS:
    void authChanged();
    void darkThemeChanged();
    void routerChanged();
    void appLockChanged();
    void syncChanged();
    void pendingChangesChanged();
    void containerChanged();
    void navigationRequested(const QString &path, bool replace);

private:
    void registerServices(ProviderContainer &container);
    /// A replaced platform service is read anew from the container.
    template<class P>
    void refresh(const P &provider)
    {
        if (_container)
            _container->invalidate(provider);
    }

    QPointer<AuthNotifier> _auth;
    QPointer<AppRouter> _router;
    QPointer<AppLockNotifier> _appLock;
    QPointer<SyncStateNotifier> _sync;
    int _pendingChanges = -1;
    QPointer<ProviderContainer> _container;
    bool _darkTheme = false;
    SnackBarQueue *_snackBar = nullptr;
    DialogHost *_dialogs = nullptr;
    AppLifecycle *_lifecycle = nullptr;
    FreedMemoryRelease *_memoryRelease = nullptr;
    QPointer<QQmlEngine> _engine;
    std::unique_ptr<FilePicker> _filePicker;
    std::unique_ptr<UrlLauncher> _urlLauncher;
    std::unique_ptr<Clipboard> _clipboard;
    /// The services that were newest before these, current again once these go.
    QPointer<AppServices> _previous;
};

} // namespace tovira
