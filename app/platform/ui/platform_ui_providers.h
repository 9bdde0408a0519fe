#pragma once

#include "platform/providers/provider.h"

namespace tovira {

class Clipboard;
class FilePicker;
class UrlLauncher;

// The platform services of the run, registered by the application's services in the container
// of the run. Tests replace them there (a fake picker, launcher or clipboard).
inline const Provider<FilePicker *> filePickerProvider { "filePicker",
    [](Ref &) -> FilePicker * { return nullptr; } };
inline const Provider<UrlLauncher *> urlLauncherProvider { "urlLauncher",
    [](Ref &) -> UrlLauncher * { return nullptr; } };
inline const Provider<Clipboard *> clipboardProvider { "clipboard",
    [](Ref &) -> Clipboard * { return nullptr; } };

} // namespace tovira
