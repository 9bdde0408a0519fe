#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tovira::host {

/// Opens a console of the program's own and points the standard streams at it.
void OpenDebugConsole();

/// The process's command-line arguments after the program's path, as UTF-8; empty when the
/// command line cannot be split.
[[nodiscard]] std::vector<std::string> CommandLineArgumentsUtf8();

/// The call that fetches the thread's next message: the system's own unless a test passes
/// another.
using GetMessageFunction = BOOL(WINAPI *)(LPMSG, HWND, UINT, UINT);

/// Translates and dispatches the thread's messages until the quit message; its exit code is
/// 0 then, and 1 when a message cannot be fetched.
[[nodiscard]] int RunMessageLoop(GetMessageFunction getMessage = &GetMessageW);

/// UTF-8 of at most the first 32767 characters of text; empty for no text or invalid UTF-16
/// (an unpaired surrogate).
[[nodiscard]] std::string WideToUtf8(const wchar_t *text);

} // namespace tovira::host
