#pragma once

#include <QUrl>

#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace tovira {

class ClinicApp;
class ProviderContainer;
class RunningApplication;

/// The application's entry point, run by the user-interface engine once it has made the
/// application object: starts the backend client and loads the root. Returns the running
/// application, which the engine keeps for the life of its view, or nothing when start-up
/// failed (the reason is already on standard error, and in a message box when there is a
/// screen).
[[nodiscard]] std::unique_ptr<RunningApplication> startApplication();

/// What the application holds while it runs: the provider container, the root and the QML
/// engine with the application's one window.
class RunningApplication
{
public:
    RunningApplication();
    ~RunningApplication();
    RunningApplication(const RunningApplication &) = delete;
    RunningApplication &operator=(const RunningApplication &) = delete;

    [[nodiscard]] QQuickWindow *window() const { return _window; }

private:
    friend std::unique_ptr<RunningApplication> startApplication();

    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<ClinicApp> _root;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};

/// Prepares an engine to load the application's QML module (import path, style).
void prepareQmlEngine(QQmlEngine &engine);

/// Address of the root QML file inside the application library.
[[nodiscard]] QUrl rootQmlUrl();

} // namespace tovira
