// Drives the real launcher as a user would, with window messages only, and checks what it shows
// and what it starts. One process runs every scenario: each Windows process start is expensive
// where 32-bit code is emulated.
//
//   launcher_e2e_driver <PanelLauncher.exe> <folder of panel programs>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/ControlIds.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 900000;  // a process start, generous for slow, busy machines
constexpr DWORD kHandlerTimeoutMs = 120000;
constexpr wchar_t kCaption[] = L"Korvel Ostrane Software";
constexpr wchar_t kCaptionNotFound[] = L"Korvel Software (File not found)";

int failures = 0;

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

void Check(bool ok, const std::string& what, const std::wstring& detail = {}) {
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", Narrow(detail).c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

void CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  Check(actual == expected, what, L"\"" + actual + L"\"" + (actual == expected ? L"" : L", expected \"" + expected + L"\""));
}

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (handle_) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      if (handle_) CloseHandle(handle_);
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

struct Launcher {
  Handle process;
  DWORD id = 0;
  ULONGLONG startedMs = 0;
};

// Paths may come from a Unix build tree; under wine drive Z: is its root.
std::wstring WindowsPath(std::wstring path) {
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; }

bool CopyInto(const std::wstring& from, const std::wstring& to) {
  const bool ok = CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
  Check(ok, "copy " + Narrow(to));
  return ok;
}

void WriteFile(const std::wstring& path, const std::string& text) {
  std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(Join(folder, L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = Join(folder, name);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

Launcher Start(const std::wstring& exe, const std::wstring& currentFolder) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  Launcher launcher;
  launcher.startedMs = GetTickCount64();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, currentFolder.c_str(),
                      &startup, &info)) {
    Check(false, "start " + Narrow(exe), L"error " + std::to_wstring(GetLastError()));
    return launcher;
  }
  CloseHandle(info.hThread);
  launcher.process = Handle(info.hProcess);
  launcher.id = info.dwProcessId;
  return launcher;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kHandlerTimeoutMs, &length)) return L"?";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      kHandlerTimeoutMs, &copied);
  text.resize(copied);
  return text;
}

struct TopSearch {
  DWORD processId;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK MatchTopWindow(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<TopSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != s->processId || !IsWindowVisible(window) || ClassOf(window) != s->className) return TRUE;
  s->found = window;
  return FALSE;
}

// A visible top-level window of the process with the class given.
HWND FindTopWindow(DWORD processId, const wchar_t* className) {
  TopSearch search{processId, className, nullptr};
  EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls until the window appears, or the process ends, or the time is up.
HWND WaitForTopWindow(const Launcher& launcher, const wchar_t* className) {
  const ULONGLONG deadline = GetTickCount64() + kWindowTimeoutMs;
  while (GetTickCount64() < deadline) {
    if (HWND window = FindTopWindow(launcher.id, className)) return window;
    if (WaitForSingleObject(launcher.process.get(), 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

struct ControlSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM param) {
  auto* s = reinterpret_cast<ControlSearch*>(param);
  if (GetDlgCtrlID(child) != s->id) return TRUE;
  s->found = child;
  return FALSE;
}

// Any descendant with the control ID: some controls sit in the group box.
HWND FindControl(HWND window, int id) {
  ControlSearch search{id, nullptr};
  EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The message box's text: the one static control with text (the other holds the icon).
BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
  auto* found = reinterpret_cast<std::wstring*>(param);
  if (CompareStringOrdinal(ClassOf(child).c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
    const std::wstring text = TextOf(child);
    if (!text.empty()) *found = text;
  }
  return TRUE;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kHandlerTimeoutMs, &result)) {
    Check(false, "message " + std::to_string(message) + " answered");
  }
  return static_cast<LRESULT>(result);
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  const auto count = Send(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto length = Send(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) {
      items.push_back(L"?");
      continue;
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = Send(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
    items.push_back(text);
  }
  return items;
}

std::vector<std::wstring> ListLines(HWND list) {
  std::vector<std::wstring> lines;
  const auto count = Send(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto length = Send(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring text(length < 0 ? 1 : static_cast<size_t>(length) + 1, L'\0');
    const auto copied = Send(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
    lines.push_back(text);
  }
  return lines;
}

std::wstring Joined(const std::vector<std::wstring>& items) {
  std::wstring text;
  for (const auto& item : items) text += (text.empty() ? L"" : L"|") + item;
  return text;
}

// What the user does: pick an entry in the drop-down list; the list tells its parent.
void Choose(HWND combo, int index) {
  Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Send(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

bool WaitForExit(const Launcher& launcher, DWORD timeoutMs, const std::string& what) {
  const bool ended = WaitForSingleObject(launcher.process.get(), timeoutMs) == WAIT_OBJECT_0;
  DWORD code = STILL_ACTIVE;
  if (ended) GetExitCodeProcess(launcher.process.get(), &code);
  Check(ended && code == 0, what, L"exit code " + std::to_wstring(code));
  if (!ended) TerminateProcess(launcher.process.get(), 1);
  return ended;
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct Layout {
  std::wstring app;      // the launcher's folder
  std::wstring panels;   // app\panels
};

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: launcher_e2e_driver <PanelLauncher.exe> <panel programs folder>\n");
    return 2;
  }
  const std::wstring launcherExe = WindowsPath(argv[1]);
  const std::wstring fixtures = WindowsPath(argv[2]);

  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring root = Join(WindowsPath(temp), L"launcher-e2e-" + std::to_wstring(GetCurrentProcessId()));
  RemoveTree(root);
  CreateDirectoryW(root.c_str(), nullptr);
  const std::wstring elsewhere = Join(root, L"elsewhere");
  CreateDirectoryW(elsewhere.c_str(), nullptr);
  const std::wstring record = Join(root, L"record.txt");
  SetEnvironmentVariableW(L"PANEL_STUB_RECORD", record.c_str());

  // With a catalogue: choose, search, run.
  const Layout full = MakeLayout(root, L"app", launcherExe);
  WriteFile(Join(full.app, L"Panel.ini"), kCatalogue);
  CopyInto(Join(fixtures, L"gmbh_maker.exe"), Join(full.panels, L"a_gmbh.exe"));
  CopyInto(Join(fixtures, L"configurator.exe"), Join(full.panels, L"cfg.exe"));
  const std::wstring expectedProgram = Join(full.panels, L"cfg.exe");

  // Without a catalogue, and with a folder named Panel.ini: one message, then the window all the
  // same. Both are started together, beside the first launcher: process starts are slow.
  const Layout bare = MakeLayout(root, L"app-bare", launcherExe);
  const Layout folderOnly = MakeLayout(root, L"app-folder", launcherExe);
  CreateDirectoryW(Join(folderOnly.app, L"Panel.ini").c_str(), nullptr);

  Launcher launcher = Start(Join(full.app, L"PanelLauncher.exe"), elsewhere);
  HWND window = launcher.id ? WaitForTopWindow(launcher, kLanceWindowClass) : nullptr;
  const ULONGLONG startupMs = GetTickCount64() - launcher.startedMs;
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
      Check(Send(models, CB_GETCURSEL, 0, 0) == CB_ERR, "no model selected at start");
      Check(!IsWindowEnabled(run), "Run disabled at start");

      Choose(models, 1);
      CheckText(Joined(ComboItems(versions)), L"", "Ghost offers no versions");
      CheckText(TextOf(window), kCaptionNotFound, "caption after Ghost");
      Check(!IsWindowEnabled(run), "Run disabled after Ghost");

      Choose(models, 0);
      CheckText(Joined(ComboItems(versions)), L"V2.0|V2.1", "KP400 versions");
      Check(Send(versions, CB_GETCURSEL, 0, 0) == 0, "first version selected");
      CheckText(Joined(ListLines(list)), L"", "no program for V2.0");
      Check(!IsWindowEnabled(run), "Run disabled for V2.0");

      Choose(versions, 1);
      CheckText(Joined(ListLines(list)), expectedProgram, "program for V2.1");
      CheckText(TextOf(window), kCaption, "caption after the program was found");
      Check(IsWindowEnabled(run) != FALSE, "Run enabled for V2.1");

      if (IsWindowEnabled(run)) {
        // The launcher ends inside the click, so the click is posted rather than sent.
        PostMessageW(run, BM_CLICK, 0, 0);
        ran = WaitForExit(launcher, kHandlerTimeoutMs, "launcher ended with exit code 0 after Run");
      }
    }
  }
  if (!ran) TerminateProcess(launcher.process.get(), 1);

  // The started program takes its time to come up; the other launchers run meanwhile.
  struct NoCatalogue {
    const Layout& layout;
    const char* what;
  };
  const NoCatalogue noCatalogues[] = {{bare, "without a catalogue"}, {folderOnly, "with a folder named Panel.ini"}};
  std::vector<Launcher> bareLaunchers;
  for (const NoCatalogue& c : noCatalogues) bareLaunchers.push_back(Start(Join(c.layout.app, L"PanelLauncher.exe"), elsewhere));
  for (size_t i = 0; i < bareLaunchers.size(); ++i) {
    const Launcher& bareLauncher = bareLaunchers[i];
    const std::string what = noCatalogues[i].what;
    HWND box = bareLauncher.id ? WaitForTopWindow(bareLauncher, L"#32770") : nullptr;
    Check(box != nullptr, "message box shown " + what);
    if (box) {
      std::wstring text;
      EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
      CheckText(text, L".Ini File not found!!", "message text " + what);
      HWND ok = GetDlgItem(box, IDOK);
      Check(ok != nullptr, "message box has OK");
      if (ok) PostMessageW(ok, BM_CLICK, 0, 0);
    }
    // One message for one problem: the next thing shown is the window, not a second box.
    HWND next = nullptr;
    const ULONGLONG deadline = GetTickCount64() + kWindowTimeoutMs;
    while (next == nullptr && GetTickCount64() < deadline &&
           WaitForSingleObject(bareLauncher.process.get(), 50) == WAIT_TIMEOUT) {
      if (HWND again = FindTopWindow(bareLauncher.id, L"#32770"); again != nullptr && again != box) next = again;
      if (next == nullptr) next = FindTopWindow(bareLauncher.id, kLanceWindowClass);
    }
    Check(next != nullptr && ClassOf(next) == kLanceWindowClass, "the window opens after the one message " + what,
          next != nullptr && ClassOf(next) == L"#32770" ? L"a second message box" : L"");
    if (next != nullptr && ClassOf(next) == kLanceWindowClass) {
      HWND models = FindControl(next, kIdComboBoxModel);
      Check(models && Send(models, CB_GETCOUNT, 0, 0) == 0, "no models " + what);
      CheckText(TextOf(next), kCaption, "caption " + what);
      PostMessageW(next, WM_CLOSE, 0, 0);
      WaitForExit(bareLauncher, kHandlerTimeoutMs, "closing the window ends the launcher with exit code 0");
    } else if (bareLauncher.id) {
      TerminateProcess(bareLauncher.process.get(), 1);
    }
  }

  if (ran) {
    // The stub writes "<own path>\t<current folder>\n" once started.
    std::string line;
    const ULONGLONG deadline = GetTickCount64() + kWindowTimeoutMs;
    while (GetTickCount64() < deadline) {
      line = ReadFile(record);
      if (line.find('\n') != std::string::npos) break;
      Sleep(100);
    }
    const auto tab = line.find('\t');
    const auto end = line.find_first_of("\t\r\n", tab == std::string::npos ? 0 : tab + 1);
    const std::wstring path = Widen(line.substr(0, tab));
    const std::wstring folder = tab == std::string::npos ? L"" : Widen(line.substr(tab + 1, end - tab - 1));
    Check(SameFile(path, expectedProgram), "started program", path);
    Check(SameFile(folder, full.panels), "its current folder is the panels folder", folder);
    Check(std::count(line.begin(), line.end(), '\n') == 1, "started once");
  }

  if (failures == 0) RemoveTree(root);
  std::printf("%s: %d failure(s)%s\n", failures ? "FAILED" : "PASSED", failures,
              failures ? (", files kept in " + Narrow(root)).c_str() : "");
  return failures ? 1 : 0;
}
