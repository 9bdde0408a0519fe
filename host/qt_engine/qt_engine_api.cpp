// The engine's C interface over QtViewController.

#include "qt_view_controller.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef Q_OS_WIN
#include <shellscalingapi.h>
#include <windows.h>
#endif

using tovira::host::QtViewController;

namespace {

// A handle is the controller's own address under an opaque type, so this cast holds only for
// values that UiViewControllerCreate returned. Null stays null.
QtViewController *controllerOf(UiViewController *controller)
{
    return reinterpret_cast<QtViewController *>(controller);
}

} // namespace

extern "C" {

unsigned int UiEngineMonitorDpi(void *monitor)
{
#ifdef Q_OS_WIN
    UINT dpiX = 96;
    UINT dpiY = 96;
    // dpiX counts only when the call succeeds: a null monitor or a failed query gives 96, which is
    // a scale of 1.
    if (monitor && GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY) == S_OK)
        return dpiX;
    return 96;
#else
    // QGuiApplication's screens exist only with a GUI application object. A missing instance and a
    // plain QCoreApplication both fail this cast.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 96;
    const QScreen *screen = monitor ? static_cast<QScreen *>(monitor) : QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    // Logical DPI times the pixel ratio gives the physical value: 96 at a ratio of 1.5 gives 144.
    return static_cast<unsigned int>(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
#endif
}

UiViewController *UiViewControllerCreate(int width, int height, const UiEngineProject *project)
{
    if (!project)
        return nullptr;
    // create() gives null when the application opens no window, and release() then passes that
    // null on. Otherwise the caller owns the controller until UiViewControllerDestroy.
    auto controller
        = QtViewController::create(width, height, *project, tovira::host::applicationEntryPoint());
    return reinterpret_cast<UiViewController *>(controller.release());
}

void UiViewControllerDestroy(UiViewController *controller)
{
    // Deleting null does nothing, so a failed creation needs no check here.
    delete controllerOf(controller);
}

UiEngine *UiViewControllerGetEngine(UiViewController *controller)
{
    return controller ? controllerOf(controller)->engineHandle() : nullptr;
}

UiView *UiViewControllerGetView(UiViewController *controller)
{
    // window() reads a QPointer, which turns null once the application deletes its window; the
    // engine handle stays valid then, but there is no view.
    return controller && controllerOf(controller)->window() ? controllerOf(controller)->viewHandle()
                                                            : nullptr;
}

void *UiViewGetNativeWindow(UiView *view)
{
    // View and engine handles are the same address as the controller, so from() only changes the
    // type.
    return view ? QtViewController::from(view)->nativeWindow() : nullptr;
}

UiPluginRegistrar *UiEngineGetPluginRegistrar(UiEngine *engine, const char *pluginName)
{
    return engine ? QtViewController::from(engine)->registrar(pluginName) : nullptr;
}

void UiEngineSetNextFrameCallback(UiEngine *engine, UiFrameCallback callback, void *userData)
{
    if (engine)
        QtViewController::from(engine)->setNextFrameCallback(callback, userData);
}

void UiViewControllerForceRedraw(UiViewController *controller)
{
    if (controller)
        controllerOf(controller)->forceRedraw();
}

bool UiViewControllerHandleTopLevelMessage(
    UiViewController *, void *, unsigned int, uintptr_t, intptr_t, intptr_t *)
{
    // The toolkit runs its own window procedures for its windows; no plug-in here needs the
    // host's messages.
    return false;
}

void UiEngineReloadSystemFonts(UiEngine *engine)
{
    if (engine)
        QtViewController::from(engine)->reloadSystemFonts();
}

void UiEngineResyncOutputStreams(void)
{
    // The toolkit writes through the C runtime's streams, which the host has already
    // reopened; there is nothing of its own to bring in step.
}

} // extern "C"
