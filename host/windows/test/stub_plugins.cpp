// A stand-in for the plug-in DLL: each registration is reported to the stub engine.

#include "platform_plugins.h"
#include "stub_engine.h"

extern "C" {

void RegisterDeepLinksPlugin(UiPluginRegistrar *registrar)
{
    StubEngineRecordRegistration(registrar);
}
void RegisterConnectivityPlugin(UiPluginRegistrar *registrar)
{
    StubEngineRecordRegistration(registrar);
}
void RegisterSecureStoragePlugin(UiPluginRegistrar *registrar)
{
    StubEngineRecordRegistration(registrar);
}
void RegisterPrintingPlugin(UiPluginRegistrar *registrar)
{
    StubEngineRecordRegistration(registrar);
}
void RegisterSqlCipherPlugin(UiPluginRegistrar *registrar)
{
    StubEngineRecordRegistration(registrar);
}
void RegisterUrlLauncherPlugin(UiPluginRegistrar *registrar)
{
    StubEngineRecordRegistration(registrar);
}

} // extern "C"
