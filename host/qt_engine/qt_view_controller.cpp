#include "qt_view_controller.h"

#include "main/app_entry.h"
#include "native_child_window.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

namespace tovira::host {

QtEntryPoint applicationEntryPoint()
{
    return [] {
        std::shared_ptr<RunningApplication> running = startApplication();
        if (!running)
            return QtStartedApplication {};
        return QtStartedApplication { running->window(), running };
    };
}

std::unique_ptr<QtViewController> QtViewController::create(
    int width, int height, const UiEngineProject &project, const QtEntryPoint &entryPoint)
{
    std::unique_ptr<QtViewController> controller(new QtViewController);
    for (size_t i = 0; i < project.entryPointArgumentCount; ++i)
        controller->_arguments.append(QString::fromUtf8(project.entryPointArguments[i]));

    if (!QCoreApplication::instance()) {
        // The toolkit wants a program name first; the arguments follow as the host gave them.
        controller->_argumentStorage.emplace_back("tovira");
        for (const QString &argument : std::as_const(controller->_arguments))
            controller->_argumentStorage.push_back(argument.toStdString());
        for (std::string &argument : controller->_argumentStorage)
            controller->_argv.push_back(argument.data());
        controller->_argv.push_back(nullptr);
        controller->_argc = static_cast<int>(controller->_argumentStorage.size());
        // Charts in the application's screens need a widgets application object.
        controller->_ownApplication
            = std::make_unique<QApplication>(controller->_argc, controller->_argv.data());
    }

    QtStartedApplication started = entryPoint();
    if (!started.window)
        return nullptr;
    controller->_applicationOwner = std::move(started.owner);
    controller->_window = started.window;
#ifdef Q_OS_WIN
    // The host's window carries the frame; the view is its borderless child.
    controller->_window->setFlag(Qt::FramelessWindowHint);
#endif
    // The host speaks physical pixels, the toolkit logical ones.
    const qreal ratio = controller->_window->devicePixelRatio();
    controller->_window->resize(qRound(width / ratio), qRound(height / ratio));
    QObject::connect(controller->_window, &QQuickWindow::frameSwapped, controller->_window,
        [raw = controller.get()] { raw->fireFrameCallback(); });
    return controller;
}

QtViewController::~QtViewController()
{
    // The application's window and objects go before the application object they live in.
    _window.clear();
    _applicationOwner.reset();
    _ownApplication.reset();
}

void *QtViewController::nativeWindow() const
{
    if (!_window)
        return nullptr;
    void *handle = reinterpret_cast<void *>(_window->winId());
    // The host reparents the handle it gets into its own window: it must be a child by then.
    makeNativeChildWindow(handle);
    return handle;
}

UiPluginRegistrar *QtViewController::registrar(const char *pluginName)
{
    if (!pluginName)
        return nullptr;
    auto &slot = _registrars[pluginName];
    if (!slot)
        slot = std::make_unique<UiPluginRegistrar>(UiPluginRegistrar { engineHandle(), pluginName });
    return slot.get();
}

void QtViewController::recordRegistration(const UiPluginRegistrar &registrar)
{
    _registeredPlugins.append(QString::fromStdString(registrar.name));
}

void QtViewController::setNextFrameCallback(UiFrameCallback callback, void *userData)
{
    _frameCallback = callback;
    _frameUserData = userData;
}

void QtViewController::forceRedraw()
{
    if (!_window)
        return;
    _window->update();
#ifdef Q_OS_WIN
    // Until the host shows its window the view, its child, is never exposed and draws
    // nothing: its frame counts as ready once the scene is loaded, or the host would wait
    // for ever.
    QMetaObject::invokeMethod(
        _window,
        [this] {
            if (_window && !_window->isExposed())
                fireFrameCallback();
        },
        Qt::QueuedConnection);
#endif
}

void QtViewController::reloadSystemFonts()
{
    // Setting the application font again makes every item lay its text out anew with the
    // fonts the system has now.
    QGuiApplication::setFont(QGuiApplication::font());
    if (_window)
        _window->update();
}

void QtViewController::fireFrameCallback()
{
    // Once only: a callback that sets a new one asks for the frame after.
    UiFrameCallback callback = std::exchange(_frameCallback, nullptr);
    void *userData = std::exchange(_frameUserData, nullptr);
    if (callback)
        callback(userData);
}

} // namespace tovira::host
