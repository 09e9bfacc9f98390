#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "base/HandlesWin32.h"
#include "base/PlatformError.h"
#include "base/SystemMessageWin32.h"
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

std::vector<std::u16string> CommandLineArguments(int, char**) {
  // argv holds the arguments in the ANSI code page; the wide command line has them whole.
  std::vector<std::u16string> arguments;
  int count = 0;
  const UniqueLocalMemory<LPWSTR> wide(CommandLineToArgvW(GetCommandLineW(), &count));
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

void WriteStdoutBytes(std::string_view bytes) {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetConsoleMode(handle, &mode)) {
    WriteStdout(bytes);
    return;
  }
  // Past the C runtime's stream, which would make each LF a CR LF; what it holds goes first.
  std::fflush(stdout);
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<size_t>(bytes.size(), DWORD{1} << 30));
    if (!WriteFile(handle, bytes.data(), size, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

std::vector<std::byte> ReadStdinBytes() {
  std::vector<std::byte> bytes;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return bytes;
  std::byte buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr)) {
      // The writing end of a pipe closed: the end of the input.
      if (GetLastError() == ERROR_BROKEN_PIPE) return bytes;
      throw PlatformError(u"Unable to read standard input: " + SystemMessage(GetLastError()));
    }
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}
