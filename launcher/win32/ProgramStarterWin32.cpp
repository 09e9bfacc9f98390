#include <windows.h>
#include <shellapi.h>

#include "base/SystemLibraryWin32.h"
#include "base/TextWin32.h"
#include "launcher/win32/ProgramStarterWin32.h"

void Win32ProgramStarter::OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) {
  const std::wstring wideFile = ToWide(file);
  const std::wstring wideFolder = ToWide(workingFolder);
  // shell32 is loaded here, not with the program: only "Run" needs it.
  using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  const auto shellExecute = SystemFunction<ShellExecuteFn>(L"shell32.dll", "ShellExecuteW");
  // A program that cannot be started is not reported: the launcher ends all the same.
  if (shellExecute != nullptr) {
    shellExecute(static_cast<HWND>(owner_), L"open", wideFile.c_str(), nullptr,
                 wideFolder.empty() ? nullptr : wideFolder.c_str(), SW_SHOWNORMAL);
  }
  ExitProcess(0);
}
