// winshot: saves a window as a PNG file.
//
//   winshot [--class NAME] [--timeout SECONDS] [--close] OUTPUT.png [--start PROGRAM [ARGUMENTS...]]
//
// Waits for a visible top-level window of class NAME (default TLance), of the started program when
// --start is given, copies it from the screen into OUTPUT.png, then with --close asks it to close
// and waits for its process to end. Exit code 0 when the picture was saved (and the window closed).
#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "base/HandlesWin32.h"
#include "tests/launcher/win32/WindowFinder.h"
#include "tests/support/winshot/win32/Screenshot.h"

namespace {

int Usage() {
  std::fwprintf(
      stderr, L"usage: winshot [--class NAME] [--timeout SECONDS] [--close] OUTPUT.png [--start PROGRAM [ARGS...]]\n");
  return 2;
}

std::wstring Quote(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

struct Options {
  std::wstring className = L"TLance";
  DWORD timeoutMs = 300000;
  bool close = false;
  std::wstring output;
  std::wstring commandLine;  // empty: do not start anything
};

bool Parse(int argc, wchar_t** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--class" && i + 1 < argc) {
      options.className = argv[++i];
    } else if (argument == L"--timeout" && i + 1 < argc) {
      const long seconds = std::wcstol(argv[++i], nullptr, 10);
      if (seconds <= 0 || seconds > 86400) return false;
      options.timeoutMs = static_cast<DWORD>(seconds) * 1000;
    } else if (argument == L"--close") {
      options.close = true;
    } else if (argument == L"--start" && i + 1 < argc) {
      for (++i; i < argc; ++i) options.commandLine += (options.commandLine.empty() ? L"" : L" ") + Quote(argv[i]);
    } else if (options.output.empty() && argument.rfind(L"--", 0) != 0) {
      options.output = argument;
    } else {
      return false;
    }
  }
  return !options.output.empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return Usage();
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::fwprintf(stderr, L"winshot: COM is not available\n");
    return 1;
  }

  PROCESS_INFORMATION process{};
  if (!options.commandLine.empty()) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = options.commandLine;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      std::fwprintf(stderr, L"winshot: cannot start %ls (error %lu)\n", options.commandLine.c_str(), GetLastError());
      return 1;
    }
  }

  const UniqueKernelHandle started(process.hProcess);
  const UniqueKernelHandle startedThread(process.hThread);
  int result = 1;
  HWND window = WaitForTopWindow(options.className.c_str(), process.dwProcessId, started.Get(), options.timeoutMs);
  if (window != nullptr) WaitUntilOnScreen(window);
  std::wstring error;
  if (window == nullptr) {
    std::fwprintf(stderr, L"winshot: no window of class %ls appeared\n", options.className.c_str());
  } else if (!SaveWindowPng(window, options.output, error)) {
    std::fwprintf(stderr, L"winshot: %ls\n", error.c_str());
  } else {
    std::wprintf(L"winshot: saved %ls\n", options.output.c_str());
    result = 0;
  }

  if (window != nullptr && options.close) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    PostMessageW(window, WM_CLOSE, 0, 0);
    // The started program's own handle, or one opened on the window's owner.
    const UniqueKernelHandle opened(started ? nullptr : OpenProcess(SYNCHRONIZE, FALSE, owner));
    const HANDLE ownerProcess = started ? started.Get() : opened.Get();
    if (ownerProcess == nullptr || WaitForSingleObject(ownerProcess, 60000) != WAIT_OBJECT_0) {
      std::fwprintf(stderr, L"winshot: the window's program did not end\n");
      result = 1;
    }
  }
  CoUninitialize();
  return result;
}
