// The Linux program: the same engine interface as the Windows host, over the Qt engine linked
// in. Here the view is its own top-level window, which the application shows itself, so
// nothing waits for the first frame, and Qt's event loop is the message loop.

#include "engine_interface.h"
#include "main/freed_memory_release.h"
#include "platform_plugins.h"

#include <QCoreApplication>

#include <vector>

int main(int argc, char *argv[])
{
    tovira::limitAllocatorHeaps();
    const std::vector<const char *> arguments(argv + 1, argv + argc);
    const UiEngineProject project { L"data/assets", L"data/icudtl.dat", L"data/app.so", nullptr,
        arguments.size(), arguments.data() };
    UiViewController *controller = UiViewControllerCreate(1280, 720, &project);
    if (!controller)
        return 1;
    UiEngine *engine = UiViewControllerGetEngine(controller);
    if (!engine || !UiViewControllerGetView(controller)) {
        UiViewControllerDestroy(controller);
        return 1;
    }
    tovira::host::registerPlatformPlugins(engine);
    UiViewControllerForceRedraw(controller);
    const int code = QCoreApplication::exec();
    UiViewControllerDestroy(controller);
    return code;
}
