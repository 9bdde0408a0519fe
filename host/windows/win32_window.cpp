/*
 * Ties a native top-level window to a C++ object. Create sees to the window class, hands the
 * object's pointer to CreateWindowExW, and WindowProc stores it in the window at WM_NCCREATE, so
 * that later messages reach the virtual HandleMessage. Destruction can start from either side:
 * Destroy ends the native window, and a WM_DESTROY caused by a close calls Destroy in turn. The
 * count of live objects and the state of the window class are shared by all windows and have no
 * locking.
 */
#include "win32_window.h"

#include "engine_interface.h"
#include "resource.h"

#include <dwmapi.h>

namespace tovira::host {

namespace {

constexpr const wchar_t kWindowClassName[] = L"TOVIRA_HOST_WINDOW";
// mingw-w64's headers stop before the immersive dark mode attribute.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Counts Win32Window objects, not native windows: an object that has not called Create yet is
// included.
int g_active_window_count = 0;
Win32Window::SetWindowAttributeFunction g_set_window_attribute = &DwmSetWindowAttribute;

/// Registers the window class on first use and forgets it when the last window goes.
class WindowClassRegistrar
{
public:
    static WindowClassRegistrar &Instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    const wchar_t *GetWindowClass()
    {
        if (!class_registered_) {
            module_ = GetModuleHandleW(nullptr);
            WNDCLASSW window_class {};
            window_class.style = CS_HREDRAW | CS_VREDRAW;
            window_class.lpfnWndProc = Win32Window::WindowProc;
            window_class.hInstance = module_;
            window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            window_class.lpszClassName = kWindowClassName;
            RegisterClassW(&window_class);
            class_registered_ = true;
        }
        return kWindowClassName;
    }

    void UnregisterWindowClass()
    {
        // A class belongs to the module that registered it.
        if (class_registered_)
            UnregisterClassW(kWindowClassName, module_);
        class_registered_ = false;
    }

private:
    bool class_registered_ = false;
    HINSTANCE module_ = nullptr;
};

// Windows 10 1607 and later scale the title bar by themselves only when asked.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    // The function is looked up at run time because older Windows versions do not export it, and a
    // direct link would keep the program from loading there. LoadLibraryW adds a reference to the
    // module, which FreeLibrary gives back below.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

int Scale(unsigned int value, double scale)
{
    // The cast cuts off the fraction: 1281 at a scale of 1.25 is 1601.25 and becomes 1601.
    return static_cast<int>(value * scale);
}

} // namespace

Win32Window::Win32Window()
{
    ++g_active_window_count;
}

Win32Window::~Win32Window()
{
    // Lowered before Destroy, which compares the count with zero. The derived part of the object
    // is already gone here, so Destroy runs this class's own empty OnDestroy and not an override.
    --g_active_window_count;
    Destroy();
}

const wchar_t *Win32Window::ClassName()
{
    return kWindowClassName;
}

void Win32Window::SetWindowAttributeForTesting(SetWindowAttributeFunction function)
{
    g_set_window_attribute = function ? function : &DwmSetWindowAttribute;
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size)
{
    // A repeated Create replaces the earlier window. The flag is cleared only afterwards, because
    // destroying that window sets it to true through WM_DESTROY.
    Destroy();
    destroyed_ = false;
    const wchar_t *window_class = WindowClassRegistrar::Instance().GetWindowClass();

    const POINT target_point { static_cast<LONG>(origin.x), static_cast<LONG>(origin.y) };
    HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is a scale of 1. On a 144 DPI monitor the scale is 1.5, so a width of 1280 becomes
    // 1920 pixels.
    const double scale = UiEngineMonitorDpi(monitor) / 96.0;

    // The last argument comes back in WM_NCCREATE, which is sent during this call, so
    // window_handle_ is set before the call returns.
    HWND window = CreateWindowExW(0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
        Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr, nullptr,
        GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    // OnCreate starts the engine, which may run messages: the window can be gone by then.
    return OnCreate() && window_handle_ != nullptr;
}

bool Win32Window::Show()
{
    // ShowWindow tells whether the window was visible before, so the first showing of a hidden
    // window returns false without having failed.
    return ShowWindow(window_handle_, SW_SHOWNORMAL);
}

void Win32Window::Destroy()
{
    // An override must bear repeated calls: DestroyWindow below sends WM_DESTROY at once, whose
    // handler calls Destroy again, and Create calls it even when there is no window yet.
    OnDestroy();
    if (window_handle_) {
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (g_active_window_count == 0)
        WindowClassRegistrar::Instance().UnregisterWindowClass();
}

void Win32Window::AttachContent(HWND content)
{
    // Without a window SetParent would make the content a top-level window of its own.
    if (!window_handle_)
        return;
    child_content_ = content;
    SetParent(content, window_handle_);
    const RECT frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(child_content_);
}

RECT Win32Window::ClientArea() const
{
    RECT frame {};
    GetClientRect(window_handle_, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // Messages sent before WM_NCCREATE find no stored pointer and get the default handling.
    // WM_NCCREATE goes on to DefWindowProcW as well, because creation continues only if it answers
    // TRUE.
    if (message == WM_NCCREATE) {
        auto *create_struct = reinterpret_cast<CREATESTRUCTW *>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
        auto *that = static_cast<Win32Window *>(create_struct->lpCreateParams);
        EnableFullDpiSupportIfAvailable(window);
        that->window_handle_ = window;
    } else if (auto *that = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared before Destroy, which would otherwise call DestroyWindow on a window that is
        // already being destroyed.
        window_handle_ = nullptr;
        destroyed_ = true;
        Destroy();
        if (quit_on_close_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows passes the rectangle that suits the new DPI. Taking it over changes the window's
        // size, and the resulting WM_SIZE fits the content to it.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        // A minimised window has no client area; the view keeps its size for the restore.
        if (child_content_ && wparam != SIZE_MINIMIZED) {
            const RECT frame = ClientArea();
            MoveWindow(child_content_, frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (child_content_)
            SetFocus(child_content_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        // The message's own window: the recorded handle is gone once WM_DESTROY has come.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnCreate()
{
    return true;
}

void Win32Window::OnDestroy() { }

void Win32Window::ApplySystemTheme(HWND window)
{
    DWORD light_mode = 0;
    DWORD size = sizeof(light_mode);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light_mode, &size);
    if (status != ERROR_SUCCESS)
        return;
    // A registry value of 0 means dark apps and gives TRUE, 1 gives FALSE. If the value cannot be
    // read, the function has already returned and the frame stays as it was.
    const BOOL enable_dark_mode = light_mode == 0;
    g_set_window_attribute(window, kDwmUseImmersiveDarkMode, &enable_dark_mode, sizeof(enable_dark_mode));
}

} // namespace tovira::host
