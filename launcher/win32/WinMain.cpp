// The program's main block: make DLL loading safe, build the window, read the catalogue, run the
// message loop.
#include <windows.h>

#include <commctrl.h>

#include "base/PlatformError.h"
#include "base/SystemLibraryWin32.h"
#include "base/TextWin32.h"
#include "launcher/Lance.h"
#include "launcher/win32/CatalogueHostWin32.h"
#include "launcher/win32/CursorWin32.h"
#include "launcher/win32/FolderListingWin32.h"
#include "launcher/win32/LanceWindow.h"
#include "launcher/win32/ProgramStarterWin32.h"
#include "versioninfo/PlatformVersionSource.h"

namespace {

int RunLauncher(HINSTANCE instance, int showCommand) {
  INITCOMMONCONTROLSEX commonControls{sizeof(commonControls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&commonControls);

  Win32CatalogueHost host;
  LanceWindow window(instance);
  window.Create();
  Win32FolderListing listing;
  Win32ProgramStarter starter(window.Handle());
  Win32Cursor cursor;
  TLance lance(LauncherControls{window.ComboBoxModel(), window.ComboBoxVersion(), window.ListBox1(),
                                window.Button_lancer(), window.Caption(), listing, starter, cursor},
               host, PlatformVersionSource());
  window.Attach(lance);
  host.SetOwner(window.Handle());

  // The catalogue is read before the window is first shown, so its warning comes first.
  lance.FormCreate();
  window.Show(showCommand);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!window.TranslateDialogKeys(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // Searching the panels folder makes it the current folder; a DLL planted there must never load.
  RestrictDllSearchToSystem();
  try {
    return RunLauncher(instance, showCommand);
  } catch (const PlatformError& error) {
    const std::wstring text = ToWide(error.Message());
    MessageBoxW(nullptr, text.c_str(), ToWide(Win32CatalogueHost::ApplicationTitle()).c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    MessageBoxW(nullptr, L"The launcher could not start.", nullptr, MB_OK | MB_ICONERROR);
  }
  return 1;
}
