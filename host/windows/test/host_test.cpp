// Checks of the Windows host under wine, over the stub engine and plug-ins.
//
//   host_test <group>      groups: window child theme plugins lifecycle text program resources
//
// Each group prints one line per failed check and ends with exit code 0 when all passed.

#include "host_project.h"
#include "host_utils.h"
#include "host_window.h"
#include "qt_engine/native_child_window.h"
#include "stub_engine.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using tovira::host::HostProject;
using tovira::host::HostWindow;
using tovira::host::Win32Window;

namespace {

// Counted over the whole group; main turns any count above zero into exit code 1.
int g_failures = 0;
// Names the current table row or stage in failure lines. It keeps its value until the next
// assignment, so a test that sets none reports without one.
std::string g_context;

// A macro, because the text of the condition and the caller's line number are lost once inside a
// function.
#define CHECK(condition) Check((condition), #condition, __LINE__)

// A failure is counted and printed, but the test goes on. Code after a check must therefore guard
// itself before it uses what the check was about.
void Check(bool ok, const char *what, int line)
{
    if (ok)
        return;
    ++g_failures;
    std::printf("FAILED line %d%s%s: %s\n", line, g_context.empty() ? "" : " in ", g_context.c_str(), what);
    // Flushed at once, so that the line is not lost if a later step crashes the process.
    std::fflush(stdout);
}

// T is deduced from both arguments and must come out the same, which is why callers write
// size_t(1), BOOL(0) or HWND(nullptr) for the expected value.
template<typename T>
void CheckEqual(const T &actual, const T &expected, const char *what, int line)
{
    if (actual == expected)
        return;
    Check(false, what, line);
}

#define CHECK_EQ(actual, expected) CheckEqual((actual), (expected), #actual " == " #expected, __LINE__)

// Splits the stub's log at line feeds. An entry counts only once its line feed is there: "a\nb\nc"
// gives a and b.
std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    std::string line;
    for (const char *c = StubEngineCallLog(); *c; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }
    return lines;
}

// Compares whole lines, so an entry with a size or a name in it has to be given in full.
bool Logged(const std::string &entry)
{
    for (const std::string &line : LogLines()) {
        if (line == entry)
            return true;
    }
    return false;
}

/// Runs the thread's messages until done() or the timeout.
bool PumpUntil(const std::function<bool()> &done, DWORD timeoutMs = 5000)
{
    const DWORD start = GetTickCount();
    // The condition is tested before anything else, so one that already holds returns true without
    // pumping a message.
    while (!done()) {
        // The unsigned difference stays right when the tick counter wraps round to zero.
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG message;
        // Empties the queue before the condition is looked at again. A WM_QUIT is removed here
        // like any other message and does not end the wait.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    return true;
}

RECT ChildRectInParent(HWND child)
{
    RECT rect {};
    GetWindowRect(child, &rect);
    // The rectangle is converted as two points, from screen coordinates to the parent's client
    // coordinates, so that it can be compared with ClientArea().
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::wstring BesideThisProgram(const wchar_t *name)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + name;
}

HostProject Project()
{
    return HostProject(L"data");
}

// Looks for the window class under this program's module. The lifecycle checks use it to see that
// the class goes with the last window object.
bool ClassRegistered()
{
    WNDCLASSW info {};
    return GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::ClassName(), &info) != 0;
}

// ---- window: DPI-scaled creation, hidden until the first frame, the view fills the client

void TestWindow()
{
    struct Row
    {
        unsigned int dpi; // 0: the monitor's own, which the test prefix sets to 144
        RECT expected;
    };
    // Position and size both scale by dpi / 96. At 144 that is 1.5: 10 becomes 15 and 1280 x 720
    // becomes 1920 x 1080. At 120 it is 1.25: 10 becomes 12.5, expected as 12, and the size 1600 x
    // 900.
    const Row rows[] = {
        { 0, { 15, 15, 15 + 1920, 15 + 1080 } },
        { 120, { 12, 12, 12 + 1600, 12 + 900 } },
        { 96, { 10, 10, 10 + 1280, 10 + 720 } },
    };
    for (const Row &row : rows) {
        g_context = "dpi " + std::to_string(row.dpi);
        StubEngineSetDpi(row.dpi);
        // Cleared for each row, or the frame entry of the row before would satisfy the checks
        // below.
        StubEngineClearLog();
        HostWindow window(Project());
        CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
        RECT rect {};
        GetWindowRect(window.GetHandle(), &rect);
        CHECK(SameRect(rect, row.expected));
        if (!SameRect(rect, row.expected))
            std::printf("  window at (%ld,%ld) size %ldx%ld\n", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
        const RECT client = window.ClientArea();
        // The engine must be given the client size, not the outer one. The client area starts at
        // 0,0, so its right and bottom are the width and height.
        CHECK(Logged("create " + std::to_string(client.right) + "x" + std::to_string(client.bottom)));
        // Create must leave the window hidden. HostWindow shows itself from the frame callback,
        // which is expected only once messages are pumped.
        CHECK(!IsWindowVisible(window.GetHandle()));
        CHECK(!Logged("frame"));
        CHECK(PumpUntil([&] { return IsWindowVisible(window.GetHandle()) != 0; }));
        CHECK(Logged("frame"));
    }
    // Back to the monitor's own DPI, so that the last row's value does not carry over into the
    // checks below.
    StubEngineSetDpi(0);
    g_context = "view";

    HostWindow window(Project());
    CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
    PumpUntil([&] { return IsWindowVisible(window.GetHandle()) != 0; });
    auto view = static_cast<HWND>(StubEngineLastView());
    CHECK_EQ(GetParent(view), window.GetHandle());
    CHECK(SameRect(ChildRectInParent(view), window.ClientArea()));
    SetWindowPos(window.GetHandle(), nullptr, 0, 0, 900, 600, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // The condition is never true, so this simply pumps messages for about 50 ms and its result
    // means nothing.
    PumpUntil([] { return false; }, 50);
    const RECT resized = window.ClientArea();
    // 900 x 600 is the outer size, frame included, so the client area has to be smaller both ways.
    // This also shows that the resize took effect.
    CHECK(resized.right < 900 && resized.bottom < 600);
    CHECK(SameRect(ChildRectInParent(view), resized));

    // The focus is taken away first, so that the view can have it afterwards only through the
    // activation message.
    SetFocus(nullptr);
    CHECK(GetFocus() != view);
    SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK_EQ(GetFocus(), view);

    // Moved to a monitor of another DPI: the system's suggested rectangle is taken as it is.
    RECT suggested { 100, 80, 100 + 1600, 80 + 900 };
    // wParam carries the new DPI in both halves and lParam points to the suggested rectangle. The
    // message is sent, not posted, so the local rectangle is still alive while it is handled.
    SendMessageW(
        window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT moved {};
    GetWindowRect(window.GetHandle(), &moved);
    CHECK(SameRect(moved, suggested));
    CHECK(SameRect(ChildRectInParent(view), window.ClientArea()));

    StubEngineClearLog();
    SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0);
    const std::vector<std::string> fonts = LogLines();
    // The order matters: the engine's message hook runs before the host reloads the fonts.
    // Comparing the whole log also rules out a second reload.
    CHECK(fonts == (std::vector<std::string> { "hook fontchange", "fonts" }));

    // Minimised, the window has no client area: the view keeps its size for the restore.
    g_context = "minimised";
    const RECT before = ChildRectInParent(view);
    // Without a real size to begin with, the comparisons with this rectangle would pass for a view
    // that had collapsed already.
    CHECK(before.right - before.left > 0 && before.bottom - before.top > 0);
    // The bare message comes first, with a size of 0 x 0 in lParam; the real minimising follows.
    // The view must ignore both.
    SendMessageW(window.GetHandle(), WM_SIZE, SIZE_MINIMIZED, 0);
    CHECK(SameRect(ChildRectInParent(view), before));
    ShowWindow(window.GetHandle(), SW_MINIMIZE);
    PumpUntil([] { return false; }, 50);
    CHECK(SameRect(ChildRectInParent(view), before));
    ShowWindow(window.GetHandle(), SW_RESTORE);
    PumpUntil([] { return false; }, 50);
    CHECK(SameRect(ChildRectInParent(view), window.ClientArea()));
}

// ---- child: the Qt engine's view is made a child window before the host reparents it

void TestChildWindow()
{
    HostWindow window(Project());
    CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
    // A frameless top-level window, as the toolkit makes its view.
    HWND popup = CreateWindowExW(0, L"STATIC", L"view", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
        nullptr, GetModuleHandleW(nullptr), nullptr);
    CHECK(popup != nullptr);
    tovira::host::makeNativeChildWindow(popup);
    const LONG_PTR style = GetWindowLongPtrW(popup, GWL_STYLE);
    CHECK((style & WS_CHILD) != 0);
    CHECK((style & WS_POPUP) == 0);
    // The other style bits must survive the change: a view that was visible stays so.
    CHECK((style & WS_VISIBLE) != 0);
    // The second call finds the style already right and returns early, so nothing may differ.
    tovira::host::makeNativeChildWindow(popup);
    CHECK_EQ(GetWindowLongPtrW(popup, GWL_STYLE), style);
    // Nothing to compare here: the check is that null returns without a crash.
    tovira::host::makeNativeChildWindow(nullptr);

    window.AttachContent(popup);
    CHECK_EQ(GetParent(popup), window.GetHandle());
    // GetParent also answers with the owner of a popup. The root ancestor follows real parents
    // only, so it proves that the view is inside the host window.
    CHECK_EQ(GetAncestor(popup, GA_ROOT), window.GetHandle());
    CHECK(SameRect(ChildRectInParent(popup), window.ClientArea()));
    DestroyWindow(popup);
}

// ---- theme: the registry value asks for the dark frame, the light one, or nothing

struct AttributeCall
{
    HWND window;
    DWORD attribute;
    BOOL value;
};
// Filled by RecordAttribute and cleared before each case, so that its size is the number of calls
// made in that case.
std::vector<AttributeCall> g_attribute_calls;

HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    // A value of any size other than a BOOL is recorded as -1, which matches neither TRUE nor
    // FALSE in the checks.
    g_attribute_calls.push_back(
        { window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1 });
    return S_OK;
}

constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Writes the setting to the current user's registry, where it outlasts the test; a negative number
// deletes the value instead.
void SetLightTheme(int value) // -1: no value
{
    if (value < 0) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
        return;
    }
    const DWORD data = static_cast<DWORD>(value);
    RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &data, sizeof(data));
}

void TestTheme()
{
    // Has to be in place before Create, since the frame's theme is applied while the window is
    // being created.
    Win32Window::SetWindowAttributeForTesting(RecordAttribute);
    struct Row
    {
        int appsUseLightTheme;
        int expectedDark; // -1: no call
    };
    // The setting and the attribute are opposites: 0, not light, asks for a dark frame (TRUE), and
    // 1 for a light one (FALSE). With no value the frame is left alone.
    const Row rows[] = { { 0, TRUE }, { 1, FALSE }, { -1, -1 } };
    for (const Row &row : rows) {
        g_context = "AppsUseLightTheme " + std::to_string(row.appsUseLightTheme);
        SetLightTheme(row.appsUseLightTheme);
        g_attribute_calls.clear();
        HostWindow window(Project());
        CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
        if (row.expectedDark < 0) {
            CHECK(g_attribute_calls.empty());
        } else {
            CHECK_EQ(g_attribute_calls.size(), size_t(1));
            // A failed size check does not stop the test, so the index needs its own guard.
            if (!g_attribute_calls.empty()) {
                CHECK_EQ(g_attribute_calls[0].window, window.GetHandle());
                CHECK_EQ(g_attribute_calls[0].attribute, DWORD(20));
                CHECK_EQ(g_attribute_calls[0].value, BOOL(row.expectedDark));
            }
        }
    }
    g_context = "switch while running";
    SetLightTheme(1);
    g_attribute_calls.clear();
    {
        HostWindow window(Project());
        CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
        SetLightTheme(0);
        SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        // One call comes from creation, with the light theme, and one from the message, after the
        // setting changed to dark.
        CHECK_EQ(g_attribute_calls.size(), size_t(2));
        if (g_attribute_calls.size() == 2)
            CHECK_EQ(g_attribute_calls[1].value, BOOL(TRUE));
    }
    SetLightTheme(0);
    Win32Window::SetWindowAttributeForTesting(nullptr);
}

// ---- plugins: six registrars in order, then the callback, then the redraw

void TestPlugins()
{
    StubEngineClearLog();
    HostWindow window(Project());
    CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
    // The client size in the create line depends on the DPI and the frame, so only the start of
    // that line is compared; the logged one is cut to match below.
    std::vector<std::string> expected { "create " };
    // Each plug-in is registered before the next registrar is fetched, so the two entries for a
    // name stand side by side.
    for (const char *name : { "DeepLinksPlugin", "ConnectivityPlugin", "SecureStoragePlugin",
             "PrintingPlugin", "SqlCipherPlugin", "UrlLauncherPlugin" }) {
        expected.push_back(std::string("registrar ") + name);
        expected.push_back(std::string("register ") + name);
    }
    // The callback must be set before the redraw is asked for: a frame drawn earlier would find no
    // callback, and the window could stay hidden.
    expected.push_back("callback");
    expected.push_back("redraw");
    std::vector<std::string> lines = LogLines();
    if (!lines.empty() && lines[0].rfind("create ", 0) == 0)
        lines[0] = "create ";
    // The whole log is compared, so an extra entry fails too. No messages are pumped after Create,
    // hence no frame entry is expected.
    CHECK(lines == expected);
    if (lines != expected) {
        for (const std::string &line : lines)
            std::printf("  logged: %s\n", line.c_str());
    }
}

// ---- lifecycle: WM_CLOSE ends the loop with 0, releases the controller, unregisters the class

void TestLifecycle()
{
    g_context = "close";
    {
        HostWindow window(Project());
        CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
        window.SetQuitOnClose(true);
        CHECK(ClassRegistered());
        CHECK_EQ(StubEngineLiveControllers(), 1);
        // Posted rather than sent, so that the close goes through the loop below as a user's close
        // would.
        PostMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
        MSG message {};
        BOOL got = 0;
        const DWORD start = GetTickCount();
        // GetMessageW gives 0 for the quit message, which ends the loop. If the time limit ends it
        // instead, got is still positive and the check below fails.
        while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0 && GetTickCount() - start < 10000)
            DispatchMessageW(&message);
        CHECK_EQ(got, BOOL(0));
        // For WM_QUIT, wParam is the exit code.
        CHECK_EQ(message.wParam, WPARAM(0));
        CHECK_EQ(window.GetHandle(), HWND(nullptr));
        CHECK_EQ(StubEngineLiveControllers(), 0);
        CHECK(Logged("destroy"));
        // The object is still alive, so its class stays.
        CHECK(ClassRegistered());
    }
    // The window object died with the block above and no other is alive, so the class must be
    // gone.
    CHECK(!ClassRegistered());

    // Each part is made to fail in turn. Without a controller, engine or view OnCreate returns
    // false, and Create must report that.
    for (const char *part : { "controller", "engine", "view" }) {
        g_context = std::string("no ") + part;
        StubEngineFailNext(part);
        HostWindow window(Project());
        CHECK(!window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
        // Tells a failed start from a window closed while starting: wWinMain exits with failure
        // for the first and with success for the second.
        CHECK(!window.WasDestroyed());
    }
    // When only the engine or the view is missing, a controller was made all the same; it must
    // have been released by the time the window object is gone.
    CHECK_EQ(StubEngineLiveControllers(), 0);

    // The engine runs messages while it starts: a close or a destroy then ends the start, and
    // nothing of it goes on with the window gone.
    for (const char *how : { "close", "destroy" }) {
        g_context = std::string(how) + " while starting";
        StubEngineClearLog();
        StubEngineWhileStartingNext(how);
        HostWindow window(Project());
        // Set before Create, as wWinMain does, because the close arrives while Create is still
        // running.
        window.SetQuitOnClose(true);
        CHECK(!window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
        CHECK(window.WasDestroyed());
        CHECK_EQ(window.GetHandle(), HWND(nullptr));
        CHECK_EQ(StubEngineLiveControllers(), 0);
        CHECK(Logged("pumped, host window gone"));
        CHECK(Logged("destroy"));
        // OnCreate has to stop at its check for a lost window handle, before it registers plug-ins
        // or sets the callback.
        CHECK(!Logged("callback"));
        MSG quit {};
        CHECK(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) == FALSE); // the engine took it
    }

    // A message that reaches the window after WM_DESTROY is answered for that window.
    g_context = "after WM_DESTROY";
    {
        StubEngineClearLog();
        HostWindow window(Project());
        CHECK(window.Create(L"tovira", { 10, 10 }, { 1280, 720 }));
        DestroyWindow(window.GetHandle());
        // 6 is the length of the title "tovira": the parent still answers for its own title while
        // the view is being destroyed.
        CHECK(Logged("view destroyed, parent title 6"));
        if (!Logged("view destroyed, parent title 6")) {
            for (const std::string &line : LogLines())
                std::printf("  logged: %s\n", line.c_str());
        }
    }

    g_context = "message loop";
    // The quit message is already waiting when the loop starts, so the loop ends at its first
    // fetch of it.
    PostQuitMessage(0);
    CHECK_EQ(tovira::host::RunMessageLoop(), 0);
    // Fails once, then would end the loop: -1 taken for a message would give 0.
    static int calls = 0;
    // The counter is static because a lambda that captured it could not be turned into the plain
    // function pointer that RunMessageLoop takes.
    const auto failing = [](LPMSG message, HWND, UINT, UINT) -> BOOL {
        *message = MSG {};
        return ++calls == 1 ? -1 : 0;
    };
    CHECK_EQ(tovira::host::RunMessageLoop(+failing), 1);
    // A single call shows that the loop stopped at the failure and did not try again.
    CHECK_EQ(calls, 1);
}

// ---- text: WideToUtf8 and the command line

void TestText()
{
    struct Row
    {
        const char *name;
        std::wstring text;
        // Passes a null pointer in place of text, which a std::wstring cannot express.
        bool none;
        std::string expected;
    };
    const std::wstring longText(40000, L'a');
    // The emoji is two UTF-16 units and four UTF-8 bytes. Each lone surrogate has a valid letter
    // beside it, to show that the whole text is refused rather than the bad unit dropped. The long
    // text is cut from 40000 to 32767 characters.
    const Row rows[] = {
        { "none", L"", true, "" },
        { "empty", L"", false, "" },
        { "e acute", L"\u00e9", false, "\xc3\xa9" },
        { "surrogate pair", L"\U0001F600", false, "\xf0\x9f\x98\x80" },
        { "lone lead surrogate", std::wstring(1, wchar_t(0xD800)) + L"b", false, "" },
        { "lone trail surrogate", L"a" + std::wstring(1, wchar_t(0xDC00)), false, "" },
        { "40000 characters", longText, false, std::string(32767, 'a') },
    };
    for (const Row &row : rows) {
        g_context = row.name;
        CHECK(tovira::host::WideToUtf8(row.none ? nullptr : row.text.c_str()) == row.expected);
    }
    g_context.clear();
}

// ---- program: tovira.exe started for real, with the stub DLLs beside it

struct Run
{
    // While this is false the exit code keeps its initial 0, which then says nothing about the
    // program.
    bool started = false;
    DWORD exitCode = 0;
    std::string output;
};

// Starts a program, waits for it and collects its standard output and error together. The
// arguments are appended straight after the quoted path, so they must begin with a space unless
// empty. The environment is one NAME=value pair, or null for none.
Run RunProgram(const std::wstring &program, const std::wstring &arguments, const char *environment)
{
    Run run;
    SECURITY_ATTRIBUTES inherit {};
    inherit.nLength = sizeof(inherit);
    inherit.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    // Handles are inherited by the child, which needs only the write end; the read end is taken
    // out of the inheritance.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process {};
    std::wstring commandLine = L"\"" + program + L"\"" + arguments;
    // The child's environment: ours plus one variable for the stub.
    std::string variable = environment ? environment : "";
    std::string name = variable.substr(0, variable.find('='));
    // Set in this process, since the child is started with a copy of its environment, and removed
    // after the start so that the next run does not see it. "STUB_ENGINE_FAIL=view" gives the name
    // STUB_ENGINE_FAIL and the value view.
    if (!variable.empty())
        SetEnvironmentVariableA(name.c_str(), variable.substr(variable.find('=') + 1).c_str());
    run.started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)
        != 0;
    if (!variable.empty())
        SetEnvironmentVariableA(name.c_str(), nullptr);
    CloseHandle(writeEnd);
    if (run.started) {
        // Drained while it runs and once more after: processes that wine starts on the way
        // may hold the pipe open, so its end is no sign that the program has ended.
        const auto drain = [&] {
            DWORD available = 0;
            // ReadFile would block on an empty pipe, so it is called only when bytes are known to
            // be waiting.
            while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
                char buffer[4096];
                DWORD got = 0;
                if (!ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) || got == 0)
                    break;
                // The C runtime writes text-mode line ends.
                for (DWORD i = 0; i < got; ++i) {
                    if (buffer[i] != '\r')
                        run.output += buffer[i];
                }
            }
        };
        const DWORD start = GetTickCount();
        // Waits in steps of 20 ms with the pipe emptied between them: a child that filled the pipe
        // would block in its own write and never end.
        while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
            drain();
            if (GetTickCount() - start > 30000) {
                TerminateProcess(process.hProcess, 255);
                break;
            }
        }
        drain();
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    return run;
}

void TestProgram()
{
    const std::wstring tovira = BesideThisProgram(L"tovira.exe");
    struct Row
    {
        const char *name;
        std::wstring arguments;
        const char *environment;
        DWORD exitCode;
        const char *output; // a part of what the stub printed
    };
    // The stub prints each argument as hexadecimal bytes: 74 77 6f is "two" and c3 a9 is the UTF-8
    // form of e acute. The empty pair of quotes must arrive as a third, empty argument.
    const Row rows[] = {
        { "closed after the first frame", L"", "STUB_ENGINE_AUTO_CLOSE=1", 0,
            "apartment: sta\narguments: 0\n" },
        // A hang here ends at the run's deadline with 255.
        { "closed while starting", L"", "STUB_ENGINE_WHILE_STARTING=close", 0, "arguments: 0\n" },
        { "destroyed while starting", L"", "STUB_ENGINE_WHILE_STARTING=destroy", 0, "arguments: 0\n" },
        { "quoted argument stays one", L" \"two words\" \u00e9 \"\"", "STUB_ENGINE_AUTO_CLOSE=1", 0,
            "arguments: 3\nargument: 74 77 6f 20 77 6f 72 64 73\nargument: c3 a9\nargument:\n" },
        { "no controller", L"", "STUB_ENGINE_FAIL=controller", 1, "arguments: 0\n" },
        { "no engine", L"", "STUB_ENGINE_FAIL=engine", 1, "arguments: 0\n" },
        { "no view", L"", "STUB_ENGINE_FAIL=view", 1, "arguments: 0\n" },
        { "no window", L"", "STUB_ENGINE_BLOCK_WINDOWS=1", 1, "" },
    };
    for (const Row &row : rows) {
        g_context = row.name;
        const Run run = RunProgram(tovira, row.arguments, row.environment);
        CHECK(run.started);
        CHECK_EQ(run.exitCode, row.exitCode);
        CHECK(run.output.find(row.output) != std::string::npos);
        // This row's expected output is empty, which any output contains. The real check is that
        // the arguments line is absent, so the engine was never started.
        if (row.exitCode == 1 && std::strcmp(row.name, "no window") == 0)
            CHECK(run.output.find("arguments:") == std::string::npos);
        if (run.exitCode != row.exitCode || run.output.find(row.output) == std::string::npos)
            std::printf("  exit %lu, output:\n%s\n", run.exitCode, run.output.c_str());
    }

    // Without the engine's DLL beside it the system refuses to start the program.
    g_context = "no engine DLL";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps runs at the same time out of each other's folder.
    const std::wstring folder
        = std::wstring(temp) + L"tovira-no-engine-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring alone = folder + L"\\tovira.exe";
    CHECK(CopyFileW(tovira.c_str(), alone.c_str(), FALSE));
    // The plug-in DLL is copied too, so that the engine's is the one that is missing.
    CopyFileW(BesideThisProgram(L"platform_plugins.dll").c_str(),
        (folder + L"\\platform_plugins.dll").c_str(), FALSE);
    const Run refused = RunProgram(alone, L"", "STUB_ENGINE_AUTO_CLOSE=1");
    // The refusal may show in either of two ways: the process is not created, or it is created and
    // ends with the loader's status.
    CHECK(!refused.started || refused.exitCode == static_cast<DWORD>(0xC0000135)); // STATUS_DLL_NOT_FOUND
    CHECK(refused.output.find("arguments:") == std::string::npos);
    // The folder can be removed only when it is empty, so the files go first.
    DeleteFileW(alone.c_str());
    DeleteFileW((folder + L"\\platform_plugins.dll").c_str());
    RemoveDirectoryW(folder.c_str());
}

// ---- resources of tovira.exe: version, manifest, icon

std::wstring VersionText(const std::vector<char> &block, const wchar_t *name)
{
    // The block is named by language and code page in hexadecimal: 0409 is US English and 04e4 is
    // 1252.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return {};
    // The value points into the version block, so it is copied; a missing name gives an empty
    // string and fails the comparison.
    return std::wstring(static_cast<const wchar_t *>(value));
}

void TestResources()
{
    const std::wstring tovira = BesideThisProgram(L"tovira.exe");
    const DWORD size = GetFileVersionInfoSizeW(tovira.c_str(), nullptr);
    CHECK(size > 0);
    std::vector<char> block(size);
    CHECK(GetFileVersionInfoW(tovira.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed);
    if (fixed) {
        // Each half holds two 16-bit numbers, the higher one first: 1.2 is 0x00010002 and 8.11 is
        // 0x0008000B, together the 1.2.8+11 of the text fields.
        CHECK_EQ(fixed->dwFileVersionMS, DWORD((1 << 16) | 2));
        CHECK_EQ(fixed->dwFileVersionLS, DWORD((8 << 16) | 11));
        CHECK_EQ(fixed->dwProductVersionMS, DWORD((1 << 16) | 2));
        CHECK_EQ(fixed->dwProductVersionLS, DWORD((8 << 16) | 11));
    }
    CHECK(VersionText(block, L"FileVersion") == L"1.2.8+11");
    CHECK(VersionText(block, L"ProductVersion") == L"1.2.8+11");
    CHECK(VersionText(block, L"ProductName") == L"tovira");
    CHECK(VersionText(block, L"OriginalFilename") == L"tovira.exe");

    // Loaded as data only: the resources can be read without running any of the program's code.
    HMODULE module = LoadLibraryExW(tovira.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    CHECK(module != nullptr);
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(manifest != nullptr);
    if (manifest) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(module, manifest)));
        // A resource has no terminating zero, so the string takes its length from SizeofResource.
        const std::string xml(text, SizeofResource(module, manifest));
        CHECK(xml.find("PerMonitorV2") != std::string::npos);
        CHECK(xml.find("asInvoker") != std::string::npos);
        CHECK(xml.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
    }
    CHECK(FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr);
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 256, 256, 0));
    CHECK(icon != nullptr);
    if (icon) {
        ICONINFO info {};
        BITMAP bitmap {};
        CHECK(GetIconInfo(icon, &info));
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        CHECK_EQ(bitmap.bmWidth, LONG(256));
        CHECK_EQ(bitmap.bmHeight, LONG(256));
        CHECK_EQ(bitmap.bmBitsPixel, WORD(32));
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete besides
        // destroying the icon itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}

} // namespace

int main(int argc, char **argv)
{
    struct Group
    {
        const char *name;
        void (*run)();
    };
    const Group groups[] = {
        { "window", TestWindow },
        { "child", TestChildWindow },
        { "theme", TestTheme },
        { "plugins", TestPlugins },
        { "lifecycle", TestLifecycle },
        { "text", TestText },
        { "program", TestProgram },
        { "resources", TestResources },
    };
    // Wrong usage and an unknown group both give 2, which keeps them apart from the 1 of failed
    // checks.
    if (argc != 2) {
        std::printf("usage: host_test <group>\n");
        return 2;
    }
    for (const Group &group : groups) {
        if (std::strcmp(group.name, argv[1]) == 0) {
            group.run();
            std::printf("%s: %s\n", group.name, g_failures ? "FAILED" : "passed");
            return g_failures ? 1 : 0;
        }
    }
    std::printf("no group %s\n", argv[1]);
    return 2;
}
