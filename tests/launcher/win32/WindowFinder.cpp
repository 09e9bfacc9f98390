/*
 * Looks up windows by running a Win32 enumeration with a search struct passed through the
 * callback's LPARAM. A callback returns TRUE to go on and FALSE to stop at the first match,
 * leaving the handle in the struct; with no match it stays null. The waiting functions repeat a
 * search until it succeeds, the time runs out or the process ends.
 */
#include "tests/launcher/win32/WindowFinder.h"

namespace {

struct TopSearch {
  const wchar_t* className;
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchTopWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<TopSearch*>(parameter);
  if (ClassOf(window) != search.className) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Process 0 matches any owner; a hidden window is passed over, so a wait goes on until it is
  // shown.
  if ((search.processId != 0 && owner != search.processId) || !IsWindowVisible(window)) return TRUE;
  search.found = window;
  return FALSE;
}

struct ControlSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM parameter) {
  auto& search = *reinterpret_cast<ControlSearch*>(parameter);
  if (GetDlgCtrlID(child) != search.id) return TRUE;
  search.found = child;
  return FALSE;
}

}  // namespace

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  // A failed call gives length 0 and so an empty name, which equals no real class.
  return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

HWND FindTopWindow(const wchar_t* className, DWORD processId) noexcept {
  TopSearch search{className, processId, nullptr};
  EnumWindows(&MatchTopWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(const std::function<HWND()>& find, HANDLE process, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (HWND window = find()) return window;
    if (GetTickCount64() >= deadline) return nullptr;
    // Nothing signals that another process has shown a window: look again every 50 ms, and stop
    // at once when the process ends.
    if (process != nullptr) {
      // This wait is also the pause between two searches: it times out after 50 ms while the
      // process runs.
      if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return nullptr;
    } else {
      Sleep(50);
    }
  }
}

HWND WaitForTopWindow(const wchar_t* className, DWORD processId, HANDLE process, DWORD timeoutMs) {
  return WaitForWindow([&] { return FindTopWindow(className, processId); }, process, timeoutMs);
}

HWND FindControl(HWND window, int id) noexcept {
  ControlSearch search{id, nullptr};
  EnumChildWindows(window, &MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
