#include <windows.h>

#include <cstdio>

#include "base/HandlesWin32.h"
#include "base/PlatformError.h"
#include "base/SystemLibraryWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "tools/common/Console.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

// A console takes UTF-16 through WriteConsoleW whatever its code page; a pipe or file gets UTF-8.
void Write(DWORD which, FILE* stream, std::string_view utf8) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
    const auto wide = ToWide(FromUtf8(utf8));
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace

void RestrictDllSearch() { RestrictDllSearchToSystem(); }

std::vector<std::u16string> CommandLineArguments(int, char**) {
  // argv holds the arguments in the ANSI code page; the wide command line has them whole. shell32
  // is loaded from the system folder, after the DLL search was restricted: under wine its own
  // dependencies would otherwise be looked for beside the tool first.
  using CommandLineToArgvFn = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  const auto toArgv = SystemFunction<CommandLineToArgvFn>(L"shell32.dll", "CommandLineToArgvW");
  if (toArgv == nullptr) throw PlatformError(u"shell32.dll cannot be loaded from the system folder");
  std::vector<std::u16string> arguments;
  int count = 0;
  const UniqueLocalMemory<LPWSTR> wide(toArgv(GetCommandLineW(), &count));
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(FromWide(wide.Get()[i]));
  return arguments;
}

bool StdoutIsColourTerminal() {
  // Colours only where the console already interprets them; the console mode is left as found.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void WriteStdout(std::string_view utf8) { Write(STD_OUTPUT_HANDLE, stdout, utf8); }
void WriteStderr(std::string_view utf8) { Write(STD_ERROR_HANDLE, stderr, utf8); }
