// A stand-in for the engine DLL: records every call, makes a plain child window as the view
// and reports the first frame from a posted message. Environment, for runs of the program:
//   STUB_ENGINE_FAIL=controller|engine|view   that part is missing
//   STUB_ENGINE_BLOCK_WINDOWS=1               no window can be created on this thread
//   STUB_ENGINE_AUTO_CLOSE=1                  the main window is closed after the first frame
//   STUB_ENGINE_WHILE_STARTING=close|destroy  the main window is closed (or destroyed) while the
//                                             engine starts, which runs the thread's messages
//                                             then, as an application's start-up does
// The arguments the engine receives and the thread's COM apartment are printed on standard
// output.

#include "stub_engine.h"

#include <windows.h>

#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <string>

struct UiViewController
{
    bool hasEngine = true;
    bool hasView = true;
    HWND view = nullptr;
    UiFrameCallback callback = nullptr;
    void *userData = nullptr;
};

struct UiPluginRegistrar
{
    std::string name;
};

namespace {

constexpr UINT kFrameReady = WM_APP + 1;
constexpr wchar_t kViewClass[] = L"STUB_ENGINE_VIEW";

std::string g_log;
unsigned int g_dpi = 0;
std::string g_fail_next;
std::string g_while_starting_next;
int g_live_controllers = 0;
HWND g_last_view = nullptr;
UiPluginRegistrar g_registrars[16];
int g_registrar_count = 0;

void Log(const std::string &line)
{
    g_log += line;
    g_log += '\n';
}

std::string Environment(const char *name)
{
    char value[64] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

UiViewController *ControllerOf(HWND view)
{
    return reinterpret_cast<UiViewController *>(GetWindowLongPtrW(view, GWLP_USERDATA));
}

LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        // What the parent answers while it is being destroyed too.
        if (HWND parent = GetParent(view))
            Log("view destroyed, parent title " + std::to_string(GetWindowTextLengthW(parent)));
        return 0;
    }
    if (message == kFrameReady) {
        UiViewController *controller = ControllerOf(view);
        if (controller && controller->callback) {
            Log("frame");
            UiFrameCallback callback = controller->callback;
            controller->callback = nullptr;
            callback(controller->userData);
            if (Environment("STUB_ENGINE_AUTO_CLOSE") == "1")
                PostMessageW(GetAncestor(view, GA_ROOT), WM_CLOSE, 0, 0);
        }
        return 0;
    }
    return DefWindowProcW(view, message, wparam, lparam);
}

LRESULT CALLBACK RefuseWindows(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND)
        return 1;
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

/// The calling thread's COM apartment, told by asking for a single-threaded one: "sta" when it
/// is one already, "mta" for a multi-threaded one, "none" when COM was not initialised.
const char *Apartment()
{
    const HRESULT probe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(probe))
        CoUninitialize();
    return probe == S_FALSE ? "sta" : probe == RPC_E_CHANGED_MODE ? "mta" : "none";
}

BOOL CALLBACK FindHostWindow(HWND window, LPARAM found)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != L"TOVIRA_HOST_WINDOW")
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

/// Closes or destroys this thread's main window and runs the thread's messages for a while,
/// swallowing the quit message as a toolkit's own loop may.
void EndHostWindowWhileStarting(const std::string &how)
{
    HWND host = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindHostWindow, reinterpret_cast<LPARAM>(&host));
    if (!host) {
        Log("no host window");
        return;
    }
    if (how == "destroy")
        DestroyWindow(host);
    else
        PostMessageW(host, WM_CLOSE, 0, 0);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 500) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    Log(std::string("pumped, host window ") + (IsWindow(host) ? "alive" : "gone"));
}

} // namespace

extern "C" {

unsigned int UiEngineMonitorDpi(void *monitor)
{
    if (Environment("STUB_ENGINE_BLOCK_WINDOWS") == "1")
        SetWindowsHookExW(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId());
    if (g_dpi)
        return g_dpi;
    UINT x = 96;
    UINT y = 96;
    if (GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) != S_OK)
        return 96;
    return x;
}

UiViewController *UiViewControllerCreate(int width, int height, const UiEngineProject *project)
{
    Log("create " + std::to_string(width) + "x" + std::to_string(height));
    std::string fail = g_fail_next.empty() ? Environment("STUB_ENGINE_FAIL") : g_fail_next;
    g_fail_next.clear();
    const std::string whileStarting
        = g_while_starting_next.empty() ? Environment("STUB_ENGINE_WHILE_STARTING") : g_while_starting_next;
    g_while_starting_next.clear();
    std::printf("apartment: %s\n", Apartment());
    std::printf("arguments: %u\n", static_cast<unsigned>(project->entryPointArgumentCount));
    for (size_t i = 0; i < project->entryPointArgumentCount; ++i) {
        std::printf("argument:");
        for (const char *c = project->entryPointArguments[i]; *c; ++c)
            std::printf(" %02x", static_cast<unsigned char>(*c));
        std::printf("\n");
    }
    std::fflush(stdout);
    if (!whileStarting.empty())
        EndHostWindowWhileStarting(whileStarting);
    if (fail == "controller")
        return nullptr;

    WNDCLASSW view_class {};
    view_class.lpfnWndProc = ViewProc;
    view_class.hInstance = GetModuleHandleW(nullptr);
    view_class.lpszClassName = kViewClass;
    RegisterClassW(&view_class); // fails harmlessly once registered

    auto *controller = new UiViewController;
    controller->hasEngine = fail != "engine";
    controller->hasView = fail != "view";
    controller->view = CreateWindowExW(0, kViewClass, L"view", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
        HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(controller->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    g_last_view = controller->view;
    ++g_live_controllers;
    return controller;
}

void UiViewControllerDestroy(UiViewController *controller)
{
    if (!controller)
        return;
    Log("destroy");
    if (controller->view)
        DestroyWindow(controller->view);
    delete controller;
    --g_live_controllers;
}

UiEngine *UiViewControllerGetEngine(UiViewController *controller)
{
    return controller && controller->hasEngine ? reinterpret_cast<UiEngine *>(controller) : nullptr;
}

UiView *UiViewControllerGetView(UiViewController *controller)
{
    return controller && controller->hasView ? reinterpret_cast<UiView *>(controller) : nullptr;
}

void *UiViewGetNativeWindow(UiView *view)
{
    return reinterpret_cast<UiViewController *>(view)->view;
}

UiPluginRegistrar *UiEngineGetPluginRegistrar(UiEngine *, const char *pluginName)
{
    Log(std::string("registrar ") + pluginName);
    for (int i = 0; i < g_registrar_count; ++i) {
        if (g_registrars[i].name == pluginName)
            return &g_registrars[i];
    }
    if (g_registrar_count == 16)
        return nullptr;
    g_registrars[g_registrar_count].name = pluginName;
    return &g_registrars[g_registrar_count++];
}

void UiEngineSetNextFrameCallback(UiEngine *engine, UiFrameCallback callback, void *userData)
{
    Log("callback");
    auto *controller = reinterpret_cast<UiViewController *>(engine);
    controller->callback = callback;
    controller->userData = userData;
}

void UiViewControllerForceRedraw(UiViewController *controller)
{
    Log("redraw");
    // Not from the view's WM_PAINT: the view never paints while its hidden parent waits for
    // this very frame.
    PostMessageW(controller->view, kFrameReady, 0, 0);
}

bool UiViewControllerHandleTopLevelMessage(
    UiViewController *, void *, unsigned int message, uintptr_t, intptr_t, intptr_t *)
{
    if (message == WM_FONTCHANGE)
        Log("hook fontchange");
    return false;
}

void UiEngineReloadSystemFonts(UiEngine *)
{
    Log("fonts");
}

void UiEngineResyncOutputStreams(void)
{
    Log("resync");
}

const char *StubEngineCallLog(void)
{
    return g_log.c_str();
}

void StubEngineClearLog(void)
{
    g_log.clear();
}

void StubEngineRecordRegistration(UiPluginRegistrar *registrar)
{
    Log("register " + (registrar ? registrar->name : std::string("(none)")));
}

void StubEngineSetDpi(unsigned int dpi)
{
    g_dpi = dpi;
}

void StubEngineFailNext(const char *part)
{
    g_fail_next = part ? part : "";
}

void StubEngineWhileStartingNext(const char *how)
{
    g_while_starting_next = how ? how : "";
}

int StubEngineLiveControllers(void)
{
    return g_live_controllers;
}

void *StubEngineLastView(void)
{
    return g_last_view;
}

} // extern "C"
