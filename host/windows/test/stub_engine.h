/* Test-only functions of the stub engine DLL, beside the engine's own interface. */
#pragma once

#include "engine_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every engine call so far, one per line ("create 1910x1042", "registrar DeepLinksPlugin",
 * "register DeepLinksPlugin", "callback", "redraw", "frame", "destroy", ...). */
UI_ENGINE_EXPORT const char *StubEngineCallLog(void);
UI_ENGINE_EXPORT void StubEngineClearLog(void);
/* Called by the stub plug-ins when they are registered. */
UI_ENGINE_EXPORT void StubEngineRecordRegistration(UiPluginRegistrar *registrar);
/* 0: the monitor's own DPI. */
UI_ENGINE_EXPORT void StubEngineSetDpi(unsigned int dpi);
/* The next controller lacks a part: "controller", "engine" or "view"; null for none. */
UI_ENGINE_EXPORT void StubEngineFailNext(const char *part);
/* The next controller's start closes ("close") or destroys ("destroy") the thread's main
 * window and runs the thread's messages; null for neither. */
UI_ENGINE_EXPORT void StubEngineWhileStartingNext(const char *how);
UI_ENGINE_EXPORT int StubEngineLiveControllers(void);
UI_ENGINE_EXPORT void *StubEngineLastView(void);

#ifdef __cplusplus
}
#endif
