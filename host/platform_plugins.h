/* The six platform plug-ins that the host registers with the engine, each by its registration
 * name through the engine's registrar for that name. On Windows they come in one DLL that the
 * host imports by name; on Linux they are linked into the program. */
#pragma once

#include "engine_interface.h"

#if defined(_WIN32)
#if defined(PLATFORM_PLUGINS_BUILDING)
#define PLATFORM_PLUGINS_EXPORT __declspec(dllexport)
#else
#define PLATFORM_PLUGINS_EXPORT __declspec(dllimport)
#endif
#else
#define PLATFORM_PLUGINS_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

PLATFORM_PLUGINS_EXPORT void RegisterDeepLinksPlugin(UiPluginRegistrar *registrar);
PLATFORM_PLUGINS_EXPORT void RegisterConnectivityPlugin(UiPluginRegistrar *registrar);
PLATFORM_PLUGINS_EXPORT void RegisterSecureStoragePlugin(UiPluginRegistrar *registrar);
PLATFORM_PLUGINS_EXPORT void RegisterPrintingPlugin(UiPluginRegistrar *registrar);
PLATFORM_PLUGINS_EXPORT void RegisterSqlCipherPlugin(UiPluginRegistrar *registrar);
PLATFORM_PLUGINS_EXPORT void RegisterUrlLauncherPlugin(UiPluginRegistrar *registrar);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace tovira::host {

/// One plug-in: the name its registrar is asked for and its registration function.
struct PlatformPlugin
{
    const char *registrationName;
    void (*registerWith)(UiPluginRegistrar *registrar);
};

/// In the order the host registers them.
inline constexpr PlatformPlugin kPlatformPlugins[] = {
    { "DeepLinksPlugin", RegisterDeepLinksPlugin },
    { "ConnectivityPlugin", RegisterConnectivityPlugin },
    { "SecureStoragePlugin", RegisterSecureStoragePlugin },
    { "PrintingPlugin", RegisterPrintingPlugin },
    { "SqlCipherPlugin", RegisterSqlCipherPlugin },
    { "UrlLauncherPlugin", RegisterUrlLauncherPlugin },
};

/// Registers the six plug-ins with the engine, in order.
inline void registerPlatformPlugins(UiEngine *engine)
{
    for (const PlatformPlugin &plugin : kPlatformPlugins)
        plugin.registerWith(UiEngineGetPluginRegistrar(engine, plugin.registrationName));
}

} // namespace tovira::host
#endif
