// Plants a version.dll that leaves a mark when it is loaded beside the launcher and the three
// tools, in the panels folder and in the current folder, then uses each program as a user would:
// every tool command, the launcher's start, a model choice, a search and "Run". No mark may appear.
// A program that does import version.dll by name shows first that the plant would be caught.
//   planted_dll_driver <PanelLauncher.exe> <panelcheck.exe> <paneladd.exe> <verinfo.exe>
//                      <planted version.dll> <imports_version.exe> <imports_user32.exe>
//                      <panel programs folder>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/HandlesWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "launcher/ControlIds.h"
#include "tests/launcher/win32/LauncherProcess.h"
#include "tests/launcher/win32/WindowDriver.h"
#include "tests/launcher/win32/WindowFinder.h"
#include "tests/support/InheritedStdHandlesWin32.h"
#include "tests/support/TempFolder.h"

namespace {

// Counts over the whole run; wmain turns it into the exit status and keeps the folder when it is
// not zero.
int failures = 0;

void Check(bool ok, const std::string& what, const std::wstring& detail = {}) {
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", Narrow(detail).c_str());
  // Started programs write to the same output, so flushing here keeps their lines in order with
  // ours. A failed check does not stop the run: callers that cannot go on must return themselves.
  std::fflush(stdout);
  if (!ok) ++failures;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void CopyInto(const std::wstring& from, const std::wstring& to) {
  Check(CopyFileW(from.c_str(), to.c_str(), FALSE) != 0, "copy " + Narrow(to));
}

// A file that cannot be opened reads as an empty string, which lets RunTheLauncher poll for a
// record that does not exist yet.
std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's exit code, once it has ended; its output goes to ours.
std::optional<DWORD> Run(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                         const std::wstring& currentFolder) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  // Arguments are quoted but not escaped, so none may contain a quote or end in a backslash, which
  // would swallow the closing quote.
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  STARTUPINFOW startup = StartupWithOurStandardHandles();
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
  // must be on for the child to use our standard handles.
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, currentFolder.c_str(),
                      &startup, &info)) {
    return std::nullopt;
  }
  const UniqueKernelHandle process(info.hProcess);
  const UniqueKernelHandle thread(info.hThread);
  // A program that overruns the time is ended and reported like one that never started.
  // TerminateProcess returns before the process is gone, so the second wait gives it time to let
  // go of its files.
  if (WaitForSingleObject(process.Get(), kStartTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), kReplyTimeoutMs);
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

struct Site {
  std::wstring app;        // the launcher, the tools and the catalogue
  std::wstring panels;     // app\panels
  std::wstring elsewhere;  // the current folder of every program started
  // One path per folder, in the order wmain plants them: app, panels, elsewhere. CheckNoMark and
  // wmain rely on marks[0] being the one in app.
  std::vector<std::wstring> marks;

  // The marks left so far, by folder.
  std::wstring MarksLeft() const {
    std::wstring left;
    for (const std::wstring& mark : marks) {
      if (Exists(mark)) left += (left.empty() ? L"" : L", ") + mark;
    }
    return left;
  }
  void ClearMarks() const {
    // Deleting a mark that is not there just fails, and the result is ignored.
    for (const std::wstring& mark : marks) DeleteFileW(mark.c_str());
  }
};

// `ownFolderByUser32`: the mark beside the program is wine's own user32's doing (see
// ImportsUser32.cpp); the program's own import table is the build's check.
void CheckNoMark(const Site& site, const std::string& what, bool ownFolderByUser32 = false) {
  // Removed before the look, so that only the panels folder and the current folder are judged in
  // this case.
  if (ownFolderByUser32) DeleteFileW(site.marks[0].c_str());
  const std::wstring left = site.MarksLeft();
  Check(left.empty(), "no planted DLL loaded: " + what, left);
  // Cleared after each step, so that a mark is blamed on the step that left it and not on later
  // ones as well.
  site.ClearMarks();
}

// Alpha 1.0 is served by cfg21.exe, 2.0 by cfg30.exe.
constexpr char kCatalogue[] =
    "[MODEL]\r\nSYS0=Alpha\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
    "FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n";

void RunTools(const Site& site) {
  const std::wstring panelcheck = Join(site.app, L"panelcheck.exe");
  const std::wstring paneladd = Join(site.app, L"paneladd.exe");
  const std::wstring verinfo = Join(site.app, L"verinfo.exe");
  const std::wstring cfg21 = Join(site.panels, L"cfg21.exe");
  const std::wstring cfg30 = Join(site.panels, L"cfg30.exe");
  struct Command {
    const char* what;
    std::wstring exe;
    std::vector<std::wstring> arguments;
    std::wstring currentFolder;
  };
  // The order matters: --undo follows the command that adds firmware 3.0, so there is an addition
  // to take back. The current folder varies among the three folders, each with its own planted
  // DLL.
  const Command commands[] = {
      {"verinfo on a program", verinfo, {cfg21}, site.elsewhere},
      {"verinfo --table on the panels", verinfo, {L"--table", cfg21, cfg30}, site.panels},
      {"verinfo --portable", verinfo, {L"--portable", cfg21}, site.elsewhere},
      {"verinfo --version", verinfo, {L"--version"}, site.elsewhere},
      {"panelcheck on the site", panelcheck, {site.app}, site.elsewhere},
      {"panelcheck --json in the site", panelcheck, {L"--json"}, site.app},
      {"paneladd --dry-run",
       paneladd,
       {site.app, cfg30, L"--model", L"Alpha", L"--firm", L"3.0", L"--dry-run"},
       site.elsewhere},
      {"paneladd adding a version",
       paneladd,
       {site.app, cfg30, L"--model", L"Alpha", L"--firm", L"3.0"},
       site.elsewhere},
      {"paneladd --undo", paneladd, {site.app, L"--undo"}, site.elsewhere},
      {"paneladd --help", paneladd, {L"--help"}, site.app},
  };
  for (const Command& c : commands) {
    const std::optional<DWORD> code = Run(c.exe, c.arguments, c.currentFolder);
    // Only an orderly end is asked for, not success: statuses 0 to 3 pass, while a crash such as
    // 0xC0000005 is far above 3 and fails.
    Check(code.has_value() && *code <= 3, std::string(c.what) + " ran to its end",
          code ? L"exit status " + std::to_wstring(*code) : L"not started, or did not end");
    CheckNoMark(site, c.what);
  }
}

void RunTheLauncher(const Site& site, const std::wstring& record, bool ownFolderByUser32) {
  LauncherProcess launcher(Join(site.app, L"PanelLauncher.exe"), site.elsewhere);
  HWND window = launcher.WaitForWindow(kLanceWindowClass, kStartTimeoutMs);
  Check(window != nullptr, "launcher window shown");
  // Checked before the return below, so a launcher that shows no window is still examined. Only
  // this step gets the user32 allowance: a DLL already loaded does not attach again, so later
  // steps are judged on all three folders.
  CheckNoMark(site, "the launcher's start", ownFolderByUser32);
  if (window == nullptr) return;
  HWND models = FindControl(window, kIdComboBoxModel);
  HWND versions = FindControl(window, kIdComboBoxVersion);
  HWND list = FindControl(window, kIdListBox1);
  HWND run = FindControl(window, kIdButtonLancer);
  if (!(models && versions && list && run)) {
    Check(false, "controls found");
    return;
  }
  // Alpha is the only model, so index 0 picks it. The list must then hold cfg21.exe alone,
  // although cfg30.exe and acme.exe lie in the same folder.
  Choose(models, 0);
  Check(Joined(ListLines(list)) == Join(site.panels, L"cfg21.exe"), "the model's first version found",
        Joined(ListLines(list)));
  CheckNoMark(site, "a model choice and its search");
  Choose(versions, 1);
  const std::wstring expected = Join(site.panels, L"cfg30.exe");
  Check(Joined(ListLines(list)) == expected, "the second version found", Joined(ListLines(list)));
  CheckNoMark(site, "a version choice and its search");
  if (!IsWindowEnabled(run)) {
    Check(false, "Run enabled");
    return;
  }
  // Posted, not sent: a send would wait for an answer from a window whose process is ending.
  PostMessageW(run, BM_CLICK, 0, 0);  // the launcher ends inside the click
  const std::optional<DWORD> code = launcher.WaitForExit(kReplyTimeoutMs);
  // An empty optional does not equal 0, so a launcher still running at the timeout fails here too.
  Check(code == 0u, "the launcher ended after Run");
  std::string line;
  // The record may appear after the launcher has gone. Waiting for the newline avoids judging a
  // half-written line, and `line` keeps the last text read for the check below, even after a
  // timeout.
  WaitUntil([&] { return (line = ReadFile(record)).find('\n') != std::string::npos; }, kStartTimeoutMs);
  Check(line.find(Narrow(L"cfg30.exe")) != std::string::npos, "the program started", ToWide(FromUtf8(line)));
  CheckNoMark(site, "Run");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The program's own name and eight arguments. Status 2 means wrong usage, apart from 1 for
  // failed checks.
  if (argc != 9) {
    std::fprintf(stderr,
                 "usage: planted_dll_driver <PanelLauncher.exe> <panelcheck.exe> <paneladd.exe> <verinfo.exe> "
                 "<version.dll> <imports_version.exe> <imports_user32.exe> <panel programs>\n");
    return 2;
  }
  TempFolder rootFolder("planted-dll");
  const std::wstring root = ToWide(FromPath(rootFolder.Path()));
  Site site{Join(root, L"app"), Join(Join(root, L"app"), L"panels"), Join(root, L"elsewhere"), {}};
  // app must come before panels, because CreateDirectoryW makes only the last folder of a path.
  for (const std::wstring& folder : {site.app, site.panels, site.elsewhere}) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CopyInto(WindowsPath(argv[5]), Join(folder, L"version.dll"));
    site.marks.push_back(Join(folder, L"version.dll.ran"));
  }
  // The numbers are argv positions; 5, the DLL, and 8, the programs folder, are handled
  // separately.
  const std::pair<int, const wchar_t*> programsOfTheSite[] = {{1, L"PanelLauncher.exe"},   {2, L"panelcheck.exe"},
                                                              {3, L"paneladd.exe"},        {4, L"verinfo.exe"},
                                                              {6, L"imports_version.exe"}, {7, L"imports_user32.exe"}};
  for (const auto& [argument, name] : programsOfTheSite) CopyInto(WindowsPath(argv[argument]), Join(site.app, name));
  const std::wstring programs = WindowsPath(argv[8]);
  for (const wchar_t* program : {L"cfg21.exe", L"cfg30.exe", L"acme.exe"}) {
    CopyInto(Join(programs, program), Join(site.panels, program));
  }
  // The temporary stream closes at the end of the statement, so the catalogue is complete before
  // any program starts. Binary mode keeps its line ends as written.
  std::ofstream(Join(site.app, L"Panel.ini").c_str(), std::ios::binary) << kCatalogue;
  const std::wstring record = Join(root, L"record.txt");
  // Set before any program starts, since a child gets its copy of the environment when it is
  // created.
  SetEnvironmentVariableW(L"PANEL_STUB_RECORD", record.c_str());

  // The plant works: a program that imports version.dll by name loads the one beside it.
  Run(Join(site.app, L"imports_version.exe"), {}, site.elsewhere);
  // Without this proof, finding no marks later would mean nothing.
  Check(Exists(site.marks[0]), "a program that imports version.dll loads the planted one (the test can tell)");
  site.ClearMarks();
  Run(Join(site.app, L"imports_user32.exe"), {}, site.elsewhere);
  // Found out by trial rather than by asking which system this is: the allowance applies just
  // where the user32 program left a mark in app.
  const bool ownFolderByUser32 = Exists(site.marks[0]);
  if (ownFolderByUser32) {
    std::printf(
        "note: a program that imports only user32 loads the version.dll beside it here (wine's user32 "
        "imports it); the launcher's own folder is left to the build's check of its imports\n");
  }
  site.ClearMarks();

  RunTools(site);
  RunTheLauncher(site, record, ownFolderByUser32);
  Check(UnansweredMessages() == 0, "every message answered");

  if (failures != 0) rootFolder.Keep();
  // The joined string lives until the whole printf call is over, so its c_str() stays valid for
  // the output.
  std::printf("%s: %d failure(s)%s\n", failures ? "FAILED" : "PASSED", failures,
              failures ? (", files kept in " + Narrow(root)).c_str() : "");
  return failures ? 1 : 0;
}
