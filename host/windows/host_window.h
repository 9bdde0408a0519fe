#pragma once

#include "engine_interface.h"
#include "host_project.h"
#include "win32_window.h"

namespace tovira::host {

/// The main window: owns the engine's view controller, which starts the engine with the
/// application and supplies the child window that shows it; registers the platform plug-ins
/// and shows itself with the application's first frame.
class HostWindow : public Win32Window
{
public:
    explicit HostWindow(const HostProject &project);
    ~HostWindow() override;

    static void RegisterPlatformPlugins(UiEngine *engine);

protected:
    bool OnCreate() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    void OnDestroy() override;

private:
    void ReleaseController();

    HostProject project_;
    UiViewController *controller_ = nullptr;
};

} // namespace tovira::host
