// Plain Win32 with no toolkit in it, so that the Windows host's tests build and run it too.

#include "native_child_window.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tovira::host {

void makeNativeChildWindow(void *window)
{
#ifdef _WIN32
    const auto handle = static_cast<HWND>(window);
    if (!handle)
        return;
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    const LONG_PTR child = (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD;
    if (child == style)
        return;
    SetWindowLongPtrW(handle, GWL_STYLE, child);
    // The frame is computed anew for the changed style.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
#else
    (void)window;
#endif
}

} // namespace tovira::host
