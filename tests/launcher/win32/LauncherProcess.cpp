/*
 * Starts a program with CreateProcessW and keeps its process handle, on which the later waits and
 * the ending rest. A failed start leaves the handle empty and stores the error code, so the waits
 * give up at once and End does nothing. The window wait polls through the finder, then lets the
 * window's thread settle.
 */
#include "tests/launcher/win32/LauncherProcess.h"

#include "tests/launcher/win32/WindowDriver.h"
#include "tests/launcher/win32/WindowFinder.h"

std::wstring WindowsPath(std::wstring path) {
  // "/build/demo/" ends up as "Z:\build\demo"; a lone "/" stays "Z:\", because three characters
  // are not trimmed further.
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

LauncherProcess::LauncherProcess(const std::wstring& exe, const std::wstring& currentFolder) {
  // CreateProcessW may write into this buffer, so it must be mutable; the quotes keep a path with
  // spaces one argument.
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, currentFolder.c_str(),
                      &startup, &info)) {
    startError_ = GetLastError();
    return;
  }
  process_.Reset(info.hProcess);
  // Held only so that it is closed on return; the waits need just the process handle.
  const UniqueKernelHandle thread(info.hThread);
  id_ = info.dwProcessId;
}

HWND LauncherProcess::WaitForWindow(const wchar_t* className, DWORD timeoutMs) const {
  return WaitForWindow([&] { return FindTopWindow(className, id_); }, timeoutMs);
}

HWND LauncherProcess::WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs) const {
  if (!process_) return nullptr;
  const ULONGLONG started = GetTickCount64();
  HWND window = ::WaitForWindow(find, process_.Get(), timeoutMs);
  if (window == nullptr) return nullptr;
  // Shown is not finished: the window may be filled after it is shown. Idle, with a message
  // round trip behind it, means everything queued so far has been handled.
  const ULONGLONG spent = GetTickCount64() - started;
  // With 1000 ms allowed and 300 spent, 700 remain; the comparison keeps the unsigned subtraction
  // from wrapping once the time is used up.
  const DWORD left = spent < timeoutMs ? static_cast<DWORD>(timeoutMs - spent) : 0;
  WaitForInputIdle(process_.Get(), left);
  Send(window, WM_NULL);
  return window;
}

std::optional<DWORD> LauncherProcess::WaitForExit(DWORD timeoutMs) const {
  if (!process_ || WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void LauncherProcess::End() {
  if (!process_) return;
  if (WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.Get(), 1);
    // Termination is asynchronous; the process is gone once its handle is signalled.
    WaitForSingleObject(process_.Get(), kReplyTimeoutMs);
  }
  process_.Reset();
}
