#pragma once

namespace tovira::host {

/// Makes a top-level native window a child window (WS_CHILD on, WS_POPUP off), which SetParent
/// requires before it gives the window a parent: a popup stays a top-level window, with its
/// own place in the Z order and no clipping by the parent. Null is allowed; nothing happens
/// off Windows, where the host does not reparent the view.
void makeNativeChildWindow(void *window);

} // namespace tovira::host
