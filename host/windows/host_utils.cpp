/*
 * Gives the Windows program its debug console, its arguments and its message loop. The argument
 * list is split by the system and passed string by string through WideToUtf8, so an argument with
 * invalid UTF-16 arrives as an empty string and the later ones keep their positions. The loop
 * takes its fetching call as a parameter, which lets a caller make fetching fail.
 */
#include "host_utils.h"

#include "engine_interface.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>
#include <limits>

namespace tovira::host {

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    UiEngineResyncOutputStreams();
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    // The first is the program's own path.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    // The array and its strings are one block, freed once, after the copies are made.
    LocalFree(argv);
    return arguments;
}

int RunMessageLoop(GetMessageFunction getMessage)
{
    MSG message;
    for (;;) {
        const BOOL got = getMessage(&message, nullptr, 0, 0);
        if (got == 0)
            return 0;
        // -1 is a failure, not a message: going on would spin on it for ever.
        if (got == -1)
            return 1;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    constexpr size_t kMaxLength = 32767;
    const int length = static_cast<int>(wcsnlen(text, kMaxLength));
    // The length is passed explicitly, so size counts no terminator; empty text gives 0 and
    // returns below.
    const int size
        = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8;
    if (size == 0 || static_cast<size_t>(size) > utf8.max_size())
        return {};
    utf8.resize(static_cast<size_t>(size));
    const int converted = WideCharToMultiByte(
        CP_UTF8, WC_ERR_INVALID_CHARS, text, length, utf8.data(), size, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

} // namespace tovira::host
