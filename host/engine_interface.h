/* The user-interface engine as the host program sees it: a plain C interface, so that the
 * host needs nothing of the engine's own language or toolkit. On Windows the engine is a DLL
 * that the host imports by name; on Linux it is linked into the program. Native handles are
 * passed as pointers: a window or monitor handle on Windows, a window id or a QScreen on
 * Linux. */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#if defined(_WIN32)
#if defined(UI_ENGINE_BUILDING)
#define UI_ENGINE_EXPORT __declspec(dllexport)
#else
#define UI_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define UI_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UiViewController UiViewController;
typedef struct UiEngine UiEngine;
typedef struct UiView UiView;
typedef struct UiPluginRegistrar UiPluginRegistrar;

/* What the engine runs. Paths are relative; the engine resolves them. */
typedef struct UiEngineProject
{
    const wchar_t *assetsPath;
    const wchar_t *icuDataPath;
    const wchar_t *applicationLibraryPath;
    /* Null or empty: the application library's own entry point. */
    const char *entryPointName;
    size_t entryPointArgumentCount;
    /* UTF-8 texts, program name excluded. */
    const char *const *entryPointArguments;
} UiEngineProject;

typedef void (*UiFrameCallback)(void *userData);

/* DPI of a monitor (a monitor handle on Windows, a QScreen or null for the primary screen on
 * Linux); 96 when it cannot be told. */
UI_ENGINE_EXPORT unsigned int UiEngineMonitorDpi(void *monitor);

/* Creates the engine from the project, runs the application's entry point and creates its
 * view at width x height physical pixels. Null when any of it fails. */
UI_ENGINE_EXPORT UiViewController *UiViewControllerCreate(
    int width, int height, const UiEngineProject *project);
/* Ends the view, the application and the engine. Null is allowed. */
UI_ENGINE_EXPORT void UiViewControllerDestroy(UiViewController *controller);

UI_ENGINE_EXPORT UiEngine *UiViewControllerGetEngine(UiViewController *controller);
UI_ENGINE_EXPORT UiView *UiViewControllerGetView(UiViewController *controller);
/* The view's native child window. */
UI_ENGINE_EXPORT void *UiViewGetNativeWindow(UiView *view);

/* The engine's registrar for one plug-in, by its registration name; owned by the engine. */
UI_ENGINE_EXPORT UiPluginRegistrar *UiEngineGetPluginRegistrar(UiEngine *engine, const char *pluginName);

/* Called once, after the next frame has been drawn (or is ready while the view cannot draw). */
UI_ENGINE_EXPORT void UiEngineSetNextFrameCallback(
    UiEngine *engine, UiFrameCallback callback, void *userData);
UI_ENGINE_EXPORT void UiViewControllerForceRedraw(UiViewController *controller);

/* Gives the engine and its plug-ins the first look at a message of the top-level window.
 * True when handled; then *result holds the answer. */
UI_ENGINE_EXPORT bool UiViewControllerHandleTopLevelMessage(UiViewController *controller, void *window,
    unsigned int message, uintptr_t wparam, intptr_t lparam, intptr_t *result);

UI_ENGINE_EXPORT void UiEngineReloadSystemFonts(UiEngine *engine);

/* Brings the engine's own output streams in step after the host opened a console. */
UI_ENGINE_EXPORT void UiEngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
