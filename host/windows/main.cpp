// The Windows program: prepares the process, starts the main window with the engine and the
// application, and runs the message loop until the window is closed.

#include "host_project.h"
#include "host_utils.h"
#include "host_window.h"

#include <windows.h>

#include <objbase.h>

#include <cstdlib>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    // Started from a console, print there; started under a debugger, open one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        tovira::host::OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    tovira::host::HostProject project(L"data");
    project.SetEntryPointArguments(tovira::host::CommandLineArgumentsUtf8());

    tovira::host::HostWindow window(project);
    // Before Create: the engine runs messages while the application starts, and a close in
    // that time must end the program as a close later does.
    window.SetQuitOnClose(true);
    const bool created = window.Create(L"tovira", { 10, 10 }, { 1280, 720 });
    if (window.WasDestroyed()) {
        // Closed while starting; the quit message may have gone to the engine's own loop.
        CoUninitialize();
        return EXIT_SUCCESS;
    }
    if (!created)
        return EXIT_FAILURE;

    const int exit_code = tovira::host::RunMessageLoop();
    CoUninitialize();
    return exit_code;
}
