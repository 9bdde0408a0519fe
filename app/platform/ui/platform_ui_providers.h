#pragma once

#include "platform/providers/provider.h"

namespace tovira {

class Clipboard;
class FilePicker;
class UrlLauncher;

// The platform services of the run, registered by the application's services in the container
// of the run. Tests replace them there (a fake picker, launcher or clipboard).
inline const Provider<FilePicker *> filePickerProvider = registeredService<FilePicker>("filePicker");
inline const Provider<UrlLauncher *> urlLauncherProvider = registeredService<UrlLauncher>("urlLauncher");
inline const Provider<Clipboard *> clipboardProvider = registeredService<Clipboard>("clipboard");

} // namespace tovira
