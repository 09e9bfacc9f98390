#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "base/HandlesWin32.h"
#include "base/PlatformError.h"
#include "base/SystemLibraryWin32.h"
#include "base/SystemMessageWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "tools/common/Console.h"
#include "tools/common/ConsoleAttributes.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

// Wine's console (8.0) takes the mode that asks for escape sequences and then shows them as text;
// its text attributes work, in its own window and in a terminal alike.
// Asked once: every console write wants the answer.
bool ConsoleShowsSequencesAsText() {
  static const bool underWine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return underWine;
}

// The console mode as the tool found it, put back when the tool ends. A console that refuses the
// mode (before Windows 10, or the legacy console) gets text attributes instead.
class ConsoleModeKeeper {
 public:
  bool TakeSequences(HANDLE handle, DWORD mode) {
    if (ConsoleShowsSequencesAsText()) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    handle_ = handle;
    mode_ = mode;
    return true;
  }
  ConsoleModeKeeper() = default;
  ConsoleModeKeeper(const ConsoleModeKeeper&) = delete;
  ConsoleModeKeeper& operator=(const ConsoleModeKeeper&) = delete;
  ~ConsoleModeKeeper() {
    if (handle_ != nullptr) SetConsoleMode(handle_, mode_);
  }

 private:
  HANDLE handle_ = nullptr;
  DWORD mode_ = 0;
};

ConsoleModeKeeper& ModeKeeper() {
  static ConsoleModeKeeper keeper;
  return keeper;
}

void WriteConsoleText(HANDLE handle, std::string_view utf8) {
  const auto wide = ToWide(FromUtf8(utf8));
  DWORD written = 0;
  WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// A console that interprets no sequences gets their text attributes instead.
void WriteWithConsoleAttributes(HANDLE handle, std::string_view utf8) {
  static bool known = false;
  static WORD normal = 0;
  static uint16_t current = 0;
  if (!known) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    normal = GetConsoleScreenBufferInfo(handle, &info) ? info.wAttributes
                                                       : WORD{kForegroundRed | kForegroundGreen | kForegroundBlue};
    current = normal;
    known = true;
  }
  WriteWithAttributes(
      utf8, normal, current, [&](std::string_view text) { WriteConsoleText(handle, text); },
      [&](uint16_t attributes) { SetConsoleTextAttribute(handle, attributes); });
}

// A console takes UTF-16 through WriteConsoleW whatever its code page; a pipe or file gets UTF-8.
void Write(DWORD which, FILE* stream, std::string_view utf8) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
    const bool sequences = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 && !ConsoleShowsSequencesAsText();
    if (sequences || utf8.find('\x1b') == std::string_view::npos) {
      WriteConsoleText(handle, utf8);
    } else {
      WriteWithConsoleAttributes(handle, utf8);
    }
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

ColourSituation StdoutColourSituation() {
  ColourSituation situation;
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  situation.terminal = handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
  situation.takesSequences = situation.terminal && ModeKeeper().TakeSequences(handle, mode);
  return situation;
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
