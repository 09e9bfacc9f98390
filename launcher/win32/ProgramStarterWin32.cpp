#include <windows.h>
#include <shellapi.h>

#include "base/HandlesWin32.h"
#include "base/SystemLibraryWin32.h"
#include "base/TextWin32.h"
#include "launcher/win32/ProgramStarterWin32.h"

namespace {

bool IsRelativeToCurrentFolder(const std::wstring& file) {
  return file.size() > 2 && file[0] == L'.' && (file[1] == L'\\' || file[1] == L'/');
}

// The shell makes a full path of a relative name and refuses it past MAX_PATH (ShellExecuteW
// answers 2); CreateProcessW takes the name as it is, which is what "open" does for a program.
void CreateProcessShownNormally(const std::wstring& file, const std::wstring& folder) {
  std::wstring commandLine = L"\"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    const UniqueKernelHandle processHandle(process.hProcess);
    const UniqueKernelHandle threadHandle(process.hThread);
  }
}

}  // namespace

void Win32ProgramStarter::OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) {
  const std::wstring wideFile = ToWide(file);
  const std::wstring wideFolder = ToWide(workingFolder);
  // A program that cannot be started is not reported: the launcher ends all the same.
  if (IsRelativeToCurrentFolder(wideFile)) {
    CreateProcessShownNormally(wideFile, wideFolder);
    ExitProcess(0);
  }
  // shell32 is loaded here, not with the program: only "Run" needs it.
  using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  const auto shellExecute = SystemFunction<ShellExecuteFn>(L"shell32.dll", "ShellExecuteW");
  if (shellExecute != nullptr) {
    shellExecute(static_cast<HWND>(owner_), L"open", wideFile.c_str(), nullptr,
                 wideFolder.empty() ? nullptr : wideFolder.c_str(), SW_SHOWNORMAL);
  }
  ExitProcess(0);
}
