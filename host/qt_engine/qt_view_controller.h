#pragma once

#include "engine_interface.h"

#include <QPointer>
#include <QQuickWindow>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QGuiApplication;

struct UiPluginRegistrar
{
    UiEngine *engine = nullptr;
    std::string name;
};

namespace tovira::host {

class QtViewController;

/// What an application's entry point hands the engine: its window, and whatever has to live
/// as long as the view (null when start-up failed).
struct QtStartedApplication
{
    QQuickWindow *window = nullptr;
    std::shared_ptr<void> owner;
};

using QtEntryPoint = std::function<QtStartedApplication()>;

/// The application library's own entry point: the clinic application's start-up.
[[nodiscard]] QtEntryPoint applicationEntryPoint();

/// The user-interface engine over Qt: makes the application object when there is none yet,
/// runs the application's entry point, and owns the Qt Quick window that the application
/// opened, which is the view handed to the host.
class QtViewController
{
public:
    /// Null when the entry point gives no window.
    [[nodiscard]] static std::unique_ptr<QtViewController> create(
        int width, int height, const UiEngineProject &project, const QtEntryPoint &entryPoint);
    ~QtViewController();
    QtViewController(const QtViewController &) = delete;
    QtViewController &operator=(const QtViewController &) = delete;

    [[nodiscard]] QQuickWindow *window() const { return _window; }
    [[nodiscard]] void *nativeWindow() const;
    [[nodiscard]] QStringList arguments() const { return _arguments; }
    /// Registration names of the plug-ins registered so far, in order.
    [[nodiscard]] QStringList registeredPlugins() const { return _registeredPlugins; }

    UiPluginRegistrar *registrar(const char *pluginName);
    void recordRegistration(const UiPluginRegistrar &registrar);
    void setNextFrameCallback(UiFrameCallback callback, void *userData);
    void forceRedraw();
    void reloadSystemFonts();

    // The C interface hands these out as its engine and view handles.
    UiEngine *engineHandle() { return reinterpret_cast<UiEngine *>(this); }
    UiView *viewHandle() { return reinterpret_cast<UiView *>(this); }
    static QtViewController *from(UiEngine *engine) { return reinterpret_cast<QtViewController *>(engine); }
    static QtViewController *from(UiView *view) { return reinterpret_cast<QtViewController *>(view); }

private:
    QtViewController() = default;
    void fireFrameCallback();

    // The application object reads argc and argv for its whole life.
    std::vector<std::string> _argumentStorage;
    std::vector<char *> _argv;
    int _argc = 0;
    std::unique_ptr<QGuiApplication> _ownApplication;
    QStringList _arguments;
    std::shared_ptr<void> _applicationOwner;
    QPointer<QQuickWindow> _window;
    std::map<std::string, std::unique_ptr<UiPluginRegistrar>> _registrars;
    QStringList _registeredPlugins;
    UiFrameCallback _frameCallback = nullptr;
    void *_frameUserData = nullptr;
};

} // namespace tovira::host
