/*
 * Gathers the application-wide services in one object that QML and C++ share, and offers them to
 * the provider container. Snack bar, dialogs, lifecycle and memory release are made with the
 * object, while file picker, link launcher and clipboard wait for their first use. Router,
 * container and the notifiers are handed in later through setters that signal a change. Navigation
 * calls go to the router when there is one and are announced by a signal either way.
 */
#include "main/app_services.h"

#include "core/theme/app_lifecycle.h"
#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "core/utils/clock.h"
#include "core/utils/notifying_setter.h"
#include "main/freed_memory_release.h"
#include "platform/providers/page_navigator_provider.h"
#include "platform/providers/shell_service_providers.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/platform_ui_providers.h"
#include "platform/ui/quick_file_picker.h"
#include "platform/ui/url_launcher.h"
#include "services/local_db/app_database.h"
#include "services/local_db/app_database_provider.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QHash>
#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
// A QPointer, so it reads as null once the object is destroyed and instance() can then make
// another.
QPointer<AppServices> &newest()
{
    static QPointer<AppServices> services;
    return services;
}
} // namespace

AppServices::AppServices(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _snackBar(new SnackBarQueue(this))
    , _dialogs(new DialogHost(clock, this))
    , _lifecycle(new AppLifecycle(this))
    , _memoryRelease(new FreedMemoryRelease(
          [this]() -> QCoro::Task<void> {
              // Garbage is collected first, because trimming drops only component types that no
              // living object still uses.
              if (_engine) {
                  _engine->collectGarbage();
                  // The compiled types of pages no longer shown; a page opened again loads its
                  // type from the module's byte code.
                  _engine->trimComponentCache();
              }
              // Reading the provider would create the database, so memory release first asks
              // whether it exists and otherwise leaves it alone.
              if (!_container || !_container->exists(appDatabaseProvider))
                  co_return;
              // The shared pointer keeps the database alive until the awaited release is done.
              const std::shared_ptr<AppDatabase> database = _container->read(appDatabaseProvider);
              co_await database->releaseCachedPages();
          },
          this))
    , _previous(newest())
{
    newest() = this;
}

AppServices::~AppServices()
{
    // Objects can be nested: with A made and then B, destroying B makes A current again.
    // Destroying A first leaves B current.
    if (newest() == this)
        newest() = _previous;
}

// The constructor records the new object in newest(), which is why the result of new is not kept
// here.
AppServices *AppServices::instance()
{
    // Parented to the application so it goes before the application object does.
    if (!newest())
        new AppServices(Clock::system(), QCoreApplication::instance());
    return newest();
}

// The object is shared and has a C++ owner, so the engine is told not to delete it. The first
// engine is kept; a later one does not take its place while it is set.
AppServices *AppServices::create(QQmlEngine *engine, QJSEngine *)
{
    AppServices *services = instance();
    QQmlEngine::setObjectOwnership(services, QQmlEngine::CppOwnership);
    if (!services->_engine)
        services->_engine = engine;
    return services;
}

void AppServices::setAuth(AuthNotifier *auth)
{
    if (_auth == auth)
        return;
    _auth = auth;
    Q_EMIT authChanged();
}

void AppServices::setDarkTheme(bool dark)
{
    setNotifying(this, _darkTheme, dark, &AppServices::darkThemeChanged);
}

FilePicker &AppServices::filePicker()
{
    // The picker receives the engine known at this moment, which is null if create() has not run
    // yet.
    if (!_filePicker)
        _filePicker = std::make_unique<QuickFilePicker>(_engine.data());
    return *_filePicker;
}

UrlLauncher &AppServices::urlLauncher()
{
    if (!_urlLauncher)
        _urlLauncher = std::make_unique<DesktopUrlLauncher>();
    return *_urlLauncher;
}

Clipboard &AppServices::clipboard()
{
    if (!_clipboard)
        _clipboard = std::make_unique<SystemClipboard>();
    return *_clipboard;
}

void AppServices::setFilePicker(std::unique_ptr<FilePicker> picker)
{
    // Stored before the refresh, because the factory registered for the provider asks filePicker()
    // for the current one. After a null picker, the next call makes the default again.
    _filePicker = std::move(picker);
    refresh(filePickerProvider);
}

void AppServices::setUrlLauncher(std::unique_ptr<UrlLauncher> launcher)
{
    _urlLauncher = std::move(launcher);
    refresh(urlLauncherProvider);
}

void AppServices::setClipboard(std::unique_ptr<Clipboard> clipboard)
{
    _clipboard = std::move(clipboard);
    refresh(clipboardProvider);
}

void AppServices::go(const QString &path, const QVariant &extra)
{
    if (_router)
        _router->go(path, extra);
    // Sent with or without a router, but without the extra value. The flag is true for go() and
    // replace(), and false for push().
    Q_EMIT navigationRequested(path, true);
}

void AppServices::push(const QString &path, const QVariant &extra)
{
    if (_router)
        _router->push(path, extra);
    Q_EMIT navigationRequested(path, false);
}

void AppServices::replace(const QString &path, const QVariant &extra)
{
    if (_router)
        _router->replace(path, extra);
    Q_EMIT navigationRequested(path, true);
}

void AppServices::pop()
{
    // With nothing to go back to, the call has no effect.
    if (_router && _router->canPop())
        _router->pop();
}

QUrl AppServices::screenUrl(const QString &page) const
{
    // Each feature's QML module sits in a folder of its own below :/Tovira, every file at its
    // module's root under its own name; the resources are fixed, so they are listed once.
    static const QHash<QString, QString> files = [] {
        QHash<QString, QString> byPage;
        QDirIterator it(u":/Tovira"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Keyed by bare file name, so page names must be unique across all features: of two
            // equal names the one listed later wins. A file ":/Tovira/visits/Foo.qml" is found as
            // "Foo" and returned as "qrc:/Tovira/visits/Foo.qml".
            byPage.insert(it.fileInfo().completeBaseName(), file);
        }
        return byPage;
    }();
    const QString file = files.value(page);
    // An unknown page gives an empty URL.
    return file.isEmpty() ? QUrl() : QUrl(u"qrc"_s + file);
}

PatientByIdLoader *AppServices::patientLoader(const QString &patientId)
{
    if (!_container)
        return nullptr;
    // Created without a parent and given to the JavaScript side, so the garbage collector deletes
    // it once QML no longer refers to it.
    auto *loader = new PatientByIdLoader(*_container, patientId);
    QQmlEngine::setObjectOwnership(loader, QQmlEngine::JavaScriptOwnership);
    return loader;
}

void AppServices::setContainer(ProviderContainer *container)
{
    if (_container == container)
        return;
    _container = container;
    // The overrides are in place before containerChanged is emitted, so that handlers reading
    // these providers already get this object's services.
    if (container)
        registerServices(*container);
    Q_EMIT containerChanged();
}

void AppServices::registerServices(ProviderContainer &container)
{
    container.overrideWithValue(snackBarProvider, _snackBar);
    container.overrideWithValue(dialogHostProvider, _dialogs);
    // The type is spelled out so that the value is held as a PageNavigator pointer and not as one
    // to this class.
    container.overrideWithValue<PageNavigator *>(pageNavigatorProvider, this);
    // Made on first use, and replaceable by tests: read through this object each time.
    container.overrideFactory(filePickerProvider, [this](Ref &) { return &filePicker(); });
    container.overrideFactory(urlLauncherProvider, [this](Ref &) { return &urlLauncher(); });
    container.overrideFactory(clipboardProvider, [this](Ref &) { return &clipboard(); });
}

ProviderContainer *AppServices::container() const
{
    return _container.data();
}

void AppServices::setRouter(AppRouter *router)
{
    if (_router == router)
        return;
    _router = router;
    // Memory release is moved to the new router before others hear of it; a null router is passed
    // on as well.
    _memoryRelease->follow(router);
    Q_EMIT routerChanged();
}

void AppServices::setAppLock(AppLockNotifier *appLock)
{
    if (_appLock == appLock)
        return;
    _appLock = appLock;
    Q_EMIT appLockChanged();
}

void AppServices::setSync(SyncStateNotifier *sync)
{
    if (_sync == sync)
        return;
    _sync = sync;
    Q_EMIT syncChanged();
}

void AppServices::setPendingChanges(int count)
{
    setNotifying(this, _pendingChanges, count, &AppServices::pendingChangesChanged);
}

} // namespace tovira
