#include <windows.h>
#include <shellapi.h>

#include "base/TextWin32.h"
#include "launcher/ProgramStarterWin32.h"

void Win32ProgramStarter::OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) {
  const std::wstring wideFile = ToWide(file);
  const std::wstring wideFolder = ToWide(workingFolder);
  // A program that cannot be started is not reported: the launcher ends all the same.
  ShellExecuteW(static_cast<HWND>(owner_), L"open", wideFile.c_str(), nullptr,
                wideFolder.empty() ? nullptr : wideFolder.c_str(), SW_SHOWNORMAL);
  ExitProcess(0);
}
