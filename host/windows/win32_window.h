#pragma once

#include <windows.h>

#include <string>

namespace tovira::host {

/// A top-level Win32 window sized by its monitor's DPI, with a frame that follows the user's
/// light or dark app theme, hosting one child content window and routing its messages to
/// virtual operations.
class Win32Window
{
public:
    struct Point
    {
        unsigned int x;
        unsigned int y;
    };
    struct Size
    {
        unsigned int width;
        unsigned int height;
    };

    /// The call that sets a window attribute; the window manager's own unless replaced
    /// (a test sees the theme's call through it, which wine only stubs).
    using SetWindowAttributeFunction = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    /// Creates the window, hidden, at origin and size in logical pixels; false when the
    /// window or its content cannot be made.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    bool Show();
    void Destroy();
    void AttachContent(HWND content);
    [[nodiscard]] RECT ClientArea() const;
    void SetQuitOnClose(bool quitOnClose) { quit_on_close_ = quitOnClose; }
    /// True once the window made by the last Create was destroyed, by a close or otherwise,
    /// also while Create was still running.
    [[nodiscard]] bool WasDestroyed() const { return destroyed_; }
    [[nodiscard]] HWND GetHandle() const { return window_handle_; }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    /// The window class's name; a process registers it once while windows exist.
    static const wchar_t *ClassName();
    static void SetWindowAttributeForTesting(SetWindowAttributeFunction function);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    static void ApplySystemTheme(HWND window);

    bool quit_on_close_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
    bool destroyed_ = false;
};

} // namespace tovira::host
