// Drives the real launcher as a user would, with window messages only, and checks what it shows
// and what it starts. Each scenario is one process of this driver: where 32-bit code is emulated
// every Windows process start is expensive, and the smoke set runs only the first.
//   run            one launcher start down the whole path: models, versions, the program found,
//                  "Run", the started program's own report of where it runs, the exit code
//                  (beside the program, files named COM1.exe, AUX.exe, lpt9.EXE and CONIN$.exe)
//   long-path      the same path to a program whose own path has 300 characters
//   no-catalogue   no Panel.ini, and a folder named Panel.ini: one message, then the window
//
//   launcher_e2e_driver <PanelLauncher.exe> <folder of panel programs> run|long-path|no-catalogue
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "base/TextWin32.h"
#include "launcher/ControlIds.h"
#include "tests/launcher/win32/LauncherProcess.h"
#include "tests/launcher/win32/WindowDriver.h"
#include "tests/launcher/win32/WindowFinder.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr wchar_t kCaption[] = L"Korvel Ostrane Software";
constexpr wchar_t kCaptionNotFound[] = L"Korvel Software (File not found)";
// The window class Windows gives to dialogs, message boxes included.
constexpr wchar_t kMessageBoxClass[] = L"#32770";

// Raised by Check alone. At the end it decides the exit code and whether the temporary folder is
// kept.
int failures = 0;

// Prints passes as well as failures and never stops the scenario, so a caller that needs the
// checked value must test it again itself. The flush keeps the output complete up to the last
// check if the driver hangs or is killed.
void Check(bool ok, const std::string& what, const std::wstring& detail = {}) {
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", Narrow(detail).c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

void CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  Check(actual == expected, what,
        L"\"" + actual + L"\"" + (actual == expected ? L"" : L", expected \"" + expected + L"\""));
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; }

// The path as files are made at it: "\\?\" takes COM1.exe as a file, and a path of any length.
std::wstring Creatable(const std::wstring& path) { return L"\\\\?\\" + path; }

bool CopyInto(const std::wstring& from, const std::wstring& to) {
  const bool ok = CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
  Check(ok, "copy " + Narrow(to));
  return ok;
}

// Binary mode, because the catalogue already carries \r\n; text mode would write it as \r\r\n.
void WriteFile(const std::wstring& path, const std::string& text) {
  std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << text;
}

// A file that does not exist yet reads as an empty string, so a caller can poll for content
// without asking first whether the file is there.
std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A failed start is counted here and the object is returned all the same; the callers then fail
// their wait for a window.
LauncherProcess Start(const std::wstring& exe, const std::wstring& currentFolder) {
  LauncherProcess launcher(exe, currentFolder);
  if (!launcher.Started()) Check(false, "start " + Narrow(exe), L"error " + std::to_wstring(launcher.StartError()));
  return launcher;
}

// Tells whether the process ended, not whether it ended well: exit code 3 counts as a failure but
// still returns true. After a timeout the optional is empty, which is not equal to 0 either, so
// that fails too.
bool WaitForExit(const LauncherProcess& launcher, DWORD timeoutMs, const std::string& what) {
  const std::optional<DWORD> code = launcher.WaitForExit(timeoutMs);
  Check(code == 0u, what, code ? L"exit code " + std::to_wstring(*code) : L"still running");
  return code.has_value();
}

// Compares the path text without regard to case, as Windows treats file names. No file is opened,
// so two different spellings of one location count as different.
bool SameFile(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct Layout {
  std::wstring app;     // the launcher's folder
  std::wstring panels;  // app\panels
};

// CreateDirectoryW makes one level at a time, so root must exist already and the app folder has to
// come before panels inside it.
Layout MakeLayout(const std::wstring& root, const std::wstring& name, const std::wstring& launcherExe) {
  Layout layout{Join(root, name), Join(Join(root, name), L"panels")};
  CreateDirectoryW(layout.app.c_str(), nullptr);
  CreateDirectoryW(layout.panels.c_str(), nullptr);
  CopyInto(launcherExe, Join(layout.app, L"PanelLauncher.exe"));
  return layout;
}

// A catalogue: KP400 offers V2.0 (no program serves it) and V2.1 (cfg.exe); Ghost has no section.
constexpr char kCatalogue[] =
    "[MODEL]\r\nSYS0=KP400\r\nSYS3=Ghost\r\n"
    "[PAN0]\r\nMOD=KP400\r\n"
    "FIRM0=V2.0\r\nSOFT0=Configurator\r\nVERFILE0=2.0.0\r\n"
    "FIRM1=V2.1\r\nSOFT1=Configurator Plus\r\nVERFILE1=2.1.0\r\n";

// Where the program lies, and what lies beside it.
struct Site {
  std::wstring app;      // the launcher's folder in the root
  std::wstring program;  // the program found for V2.1
  bool deviceNames = false;
};

// A folder name that puts the panels folder 200 characters deep and a program name that makes
// its path 300 characters long: within what Windows takes as the current folder, past MAX_PATH.
Site LongPathSite(const std::wstring& root) {
  constexpr size_t kPanelsLength = 200;
  constexpr size_t kProgramLength = 300;
  const size_t appLength = kPanelsLength - root.size() - std::wstring_view(L"\\\\panels").size();  // two separators
  return {std::wstring(appLength, L'd'), std::wstring(kProgramLength - kPanelsLength - 5, L'p') + L".exe"};
}

// With a catalogue: choose, search, run, and what the started program reports.
void RunThePath(const std::wstring& root, const std::wstring& elsewhere, const std::wstring& record,
                const std::wstring& launcherExe, const std::wstring& fixtures, const Site& site) {
  const Layout full = MakeLayout(root, site.app, launcherExe);
  WriteFile(Join(full.app, L"Panel.ini"), kCatalogue);
  CopyInto(Join(fixtures, L"gmbh_maker.exe"), Join(full.panels, L"a_gmbh.exe"));
  CopyInto(Join(fixtures, L"configurator.exe"), Creatable(Join(full.panels, site.program)));
  // Each would be found first, were it opened; opened, COM1 and AUX wait for ever.
  if (site.deviceNames) {
    for (const wchar_t* device : {L"AUX.exe", L"COM1.exe", L"CONIN$.exe", L"lpt9.EXE"}) {
      CopyInto(Join(fixtures, L"configurator.exe"), Creatable(Join(full.panels, device)));
    }
  }
  const std::wstring expectedProgram = Join(full.panels, site.program);
  std::printf("program path: %zu characters\n", expectedProgram.size());

  const ULONGLONG startedMs = GetTickCount64();
  LauncherProcess launcher = Start(Join(full.app, L"PanelLauncher.exe"), elsewhere);
  HWND window = launcher.WaitForWindow(kLanceWindowClass, kStartTimeoutMs);
  const ULONGLONG startupMs = GetTickCount64() - startedMs;
  Check(window != nullptr, "launcher window shown");
  std::printf("startup-ms %llu (process start to window shown)\n", startupMs);
  bool ran = false;
  if (window) {
    HWND models = FindControl(window, kIdComboBoxModel);
    HWND versions = FindControl(window, kIdComboBoxVersion);
    HWND list = FindControl(window, kIdListBox1);
    HWND run = FindControl(window, kIdButtonLancer);
    Check(models && versions && list && run, "controls found by their identifiers");
    if (models && versions && list && run) {
      CheckText(TextOf(window), kCaption, "caption at start");
      CheckText(Joined(ComboItems(models)), L"KP400|Ghost", "models");
      Check(Send(models, CB_GETCURSEL) == CB_ERR, "no model selected at start");
      Check(!IsWindowEnabled(run), "Run disabled at start");

      Choose(models, 1);
      CheckText(Joined(ComboItems(versions)), L"", "Ghost offers no versions");
      CheckText(TextOf(window), kCaptionNotFound, "caption after Ghost");
      Check(!IsWindowEnabled(run), "Run disabled after Ghost");

      Choose(models, 0);
      CheckText(Joined(ComboItems(versions)), L"V2.0|V2.1", "KP400 versions");
      Check(Send(versions, CB_GETCURSEL) == 0, "first version selected");
      CheckText(Joined(ListLines(list)), L"", "no program for V2.0");
      Check(!IsWindowEnabled(run), "Run disabled for V2.0");

      Choose(versions, 1);
      CheckText(Joined(ListLines(list)), expectedProgram, "program for V2.1");
      CheckText(TextOf(window), kCaption, "caption after the program was found");
      Check(IsWindowEnabled(run) != FALSE, "Run enabled for V2.1");

      if (IsWindowEnabled(run)) {
        // The launcher ends inside the click, so the click is posted rather than sent.
        PostMessageW(run, BM_CLICK, 0, 0);
        ran = WaitForExit(launcher, kReplyTimeoutMs, "launcher ended with exit code 0 after Run");
      }
    }
  }
  launcher.End();
  if (!ran) return;

  // The stub writes "<own path>\t<current folder>\n" once started.
  std::string line;
  WaitUntil([&] { return (line = ReadFile(record)).find('\n') != std::string::npos; }, kStartTimeoutMs);
  const auto tab = line.find('\t');
  const auto end = line.find_first_of("\t\r\n", tab == std::string::npos ? 0 : tab + 1);
  const std::wstring path = ToWide(FromUtf8(line.substr(0, tab)));
  const std::wstring folder = tab == std::string::npos ? L"" : ToWide(FromUtf8(line.substr(tab + 1, end - tab - 1)));
  Check(SameFile(path, expectedProgram), "started program", path);
  Check(SameFile(folder, full.panels), "its current folder is the panels folder", folder);
  Check(std::count(line.begin(), line.end(), '\n') == 1, "started once");
}

// Without a catalogue, and with a folder named Panel.ini: one message, then the window all the
// same. Both launchers are started together: process starts are slow.
void NoCatalogue(const std::wstring& root, const std::wstring& elsewhere, const std::wstring& launcherExe) {
  const Layout bare = MakeLayout(root, L"app-bare", launcherExe);
  const Layout folderOnly = MakeLayout(root, L"app-folder", launcherExe);
  // The name exists but cannot be read as a file, so a launcher that only asked whether Panel.ini
  // exists would go wrong here.
  CreateDirectoryW(Join(folderOnly.app, L"Panel.ini").c_str(), nullptr);

  struct Case {
    const Layout& layout;
    const char* what;
  };
  const Case cases[] = {{bare, "without a catalogue"}, {folderOnly, "with a folder named Panel.ini"}};
  std::vector<LauncherProcess> launchers;
  // Launchers are added in the order of cases, so one index serves both below.
  for (const Case& c : cases) launchers.push_back(Start(Join(c.layout.app, L"PanelLauncher.exe"), elsewhere));
  for (size_t i = 0; i < launchers.size(); ++i) {
    LauncherProcess& launcher = launchers[i];
    const std::string what = cases[i].what;
    HWND box = launcher.WaitForWindow(kMessageBoxClass, kStartTimeoutMs);
    Check(box != nullptr, "message box shown " + what);
    if (box) {
      CheckText(MessageBoxText(box), L".Ini File not found!!", "message text " + what);
      HWND ok = GetDlgItem(box, IDOK);
      Check(ok != nullptr, "message box has OK");
      if (ok) PostMessageW(ok, BM_CLICK, 0, 0);
    }
    // One message for one problem: the next thing shown is the window, not a second box.
    HWND next = launcher.WaitForWindow(
        [&]() -> HWND {
          // The box just answered may still be on screen for a moment, so it is told apart by its
          // handle. A different box is looked for before the window, so that it is reported even
          // when both are open. The process id keeps the two launchers' windows apart.
          if (HWND again = FindTopWindow(kMessageBoxClass, launcher.Id()); again != nullptr && again != box)
            return again;
          return FindTopWindow(kLanceWindowClass, launcher.Id());
        },
        kStartTimeoutMs);
    Check(next != nullptr && ClassOf(next) == kLanceWindowClass, "the window opens after the one message " + what,
          next != nullptr && ClassOf(next) == kMessageBoxClass ? L"a second message box" : L"");
    if (next != nullptr && ClassOf(next) == kLanceWindowClass) {
      HWND models = FindControl(next, kIdComboBoxModel);
      // The null test comes first, so a missing list fails the check instead of being sent a
      // message.
      Check(models && Send(models, CB_GETCOUNT) == 0, "no models " + what);
      CheckText(TextOf(next), kCaption, "caption " + what);
      PostMessageW(next, WM_CLOSE, 0, 0);
      WaitForExit(launcher, kReplyTimeoutMs, "closing the window ends the launcher with exit code 0");
    }
    launcher.End();
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring scenario = argc == 4 ? argv[3] : L"";
  if (scenario != L"run" && scenario != L"long-path" && scenario != L"no-catalogue") {
    std::fprintf(stderr,
                 "usage: launcher_e2e_driver <PanelLauncher.exe> <panel programs folder> run|long-path|no-catalogue\n");
    return 2;
  }
  const std::wstring launcherExe = WindowsPath(argv[1]);
  const std::wstring fixtures = WindowsPath(argv[2]);

  TempFolder rootFolder("launcher-e2e");
  const std::wstring root = ToWide(FromPath(rootFolder.Path()));
  const std::wstring elsewhere = Join(root, L"elsewhere");
  CreateDirectoryW(elsewhere.c_str(), nullptr);
  const std::wstring record = Join(root, L"record.txt");
  SetEnvironmentVariableW(L"PANEL_STUB_RECORD", record.c_str());

  if (scenario == L"run")
    RunThePath(root, elsewhere, record, launcherExe, fixtures, {L"app", L"cfg.exe", true});
  else if (scenario == L"long-path")
    RunThePath(root, elsewhere, record, launcherExe, fixtures, LongPathSite(root));
  else
    NoCatalogue(root, elsewhere, launcherExe);
  Check(UnansweredMessages() == 0, "every message answered");

  if (failures != 0) {
    rootFolder.Keep();
  } else {
    // Files named COM1.exe, and paths past MAX_PATH, go only through "\\?\".
    std::error_code ignored;
    std::filesystem::remove_all(Creatable(root), ignored);
  }
  std::printf("%s: %d failure(s)%s\n", failures ? "FAILED" : "PASSED", failures,
              failures ? (", files kept in " + Narrow(root)).c_str() : "");
  return failures ? 1 : 0;
}
