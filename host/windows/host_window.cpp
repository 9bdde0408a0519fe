#include "host_window.h"

#include "platform_plugins.h"

#include <utility>

namespace tovira::host {

HostWindow::HostWindow(const HostProject &project)
    : project_(project)
{
}

HostWindow::~HostWindow()
{
    ReleaseController();
}

void HostWindow::RegisterPlatformPlugins(UiEngine *engine)
{
    registerPlatformPlugins(engine);
}

bool HostWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;

    const RECT frame = ClientArea();
    const UiEngineProject project = project_.View();
    ReleaseController();
    controller_ = UiViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, &project);
    // The engine starts the application, which runs messages while it starts: a close or a
    // destroy meanwhile leaves no window to show the view in.
    if (!GetHandle()) {
        ReleaseController();
        return false;
    }
    UiEngine *engine = controller_ ? UiViewControllerGetEngine(controller_) : nullptr;
    UiView *view = controller_ ? UiViewControllerGetView(controller_) : nullptr;
    if (!engine || !view)
        return false;
    RegisterPlatformPlugins(engine);
    AttachContent(static_cast<HWND>(UiViewGetNativeWindow(view)));

    UiEngineSetNextFrameCallback(
        engine, [](void *window) { static_cast<HostWindow *>(window)->Show(); }, this);
    // The first frame may have been drawn before the callback was set: ask for another.
    UiViewControllerForceRedraw(controller_);
    return true;
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // The engine and its plug-ins see every top-level message first.
    if (controller_) {
        intptr_t result = 0;
        if (UiViewControllerHandleTopLevelMessage(controller_, window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && controller_)
        UiEngineReloadSystemFonts(UiViewControllerGetEngine(controller_));
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::OnDestroy()
{
    ReleaseController();
    Win32Window::OnDestroy();
}

void HostWindow::ReleaseController()
{
    // Forgotten first: messages that reach this window while the engine ends find no controller.
    if (controller_)
        UiViewControllerDestroy(std::exchange(controller_, nullptr));
}

} // namespace tovira::host
