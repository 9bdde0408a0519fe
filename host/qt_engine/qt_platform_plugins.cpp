// The platform plug-ins of the Qt engine. The services behind them (connectivity, the secure
// store, printing, SQLCipher, opening addresses) are linked into the application itself, so
// registering one only records it with the engine; the deep-link plug-in has no service.

#include "platform_plugins.h"
#include "qt_view_controller.h"

namespace {

void record(UiPluginRegistrar *registrar)
{
    if (registrar && registrar->engine)
        tovira::host::QtViewController::from(registrar->engine)->recordRegistration(*registrar);
}

} // namespace

extern "C" {

void RegisterDeepLinksPlugin(UiPluginRegistrar *registrar)
{
    record(registrar);
}
void RegisterConnectivityPlugin(UiPluginRegistrar *registrar)
{
    record(registrar);
}
void RegisterSecureStoragePlugin(UiPluginRegistrar *registrar)
{
    record(registrar);
}
void RegisterPrintingPlugin(UiPluginRegistrar *registrar)
{
    record(registrar);
}
void RegisterSqlCipherPlugin(UiPluginRegistrar *registrar)
{
    record(registrar);
}
void RegisterUrlLauncherPlugin(UiPluginRegistrar *registrar)
{
    record(registrar);
}

} // extern "C"
