// The release's sample site as a technician meets it: its own launcher, started from another
// folder, reads the catalogue beside it and starts the found stand-in program on "Run"; the
// stand-in's window says which program it is and where it was started, and a key closes it.
//   sample_run_driver <sample folder> <elsewhere folder> <screenshot.png>
#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <string>

#include "base/HandlesWin32.h"
#include "launcher/ControlIds.h"
#include "tests/launcher/win32/LauncherProcess.h"
#include "tests/launcher/win32/WindowDriver.h"
#include "tests/launcher/win32/WindowFinder.h"
#include "tests/support/winshot/win32/Screenshot.h"

namespace {

constexpr wchar_t kStandInClass[] = L"PanelStandIn";
constexpr int kStandInTextId = 100;

int failures = 0;

void Check(bool ok, const std::string& what, const std::wstring& detail = {}) {
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", Narrow(detail).c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Chooses the first model and its first version, and presses "Run": true once the launcher ended.
bool RunFirstVersion(const LauncherProcess& launcher, const std::wstring& expectedProgram) {
  HWND window = launcher.WaitForWindow(kLanceWindowClass, kStartTimeoutMs);
  Check(window != nullptr, "the sample's launcher shows its window");
  if (!window) return false;
  HWND models = FindControl(window, kIdComboBoxModel);
  HWND list = FindControl(window, kIdListBox1);
  HWND run = FindControl(window, kIdButtonLancer);
  if (!models || !list || !run) {
    Check(false, "controls found by their identifiers");
    return false;
  }
  Check(Joined(ComboItems(models)) == L"TouchLine 7|KP-300|KP-500", "the sample's models", Joined(ComboItems(models)));
  Choose(models, 0);
  Check(Joined(ListLines(list)) == expectedProgram, "the program found for the first version", Joined(ListLines(list)));
  if (!IsWindowEnabled(run)) {
    Check(false, "Run enabled");
    return false;
  }
  PostMessageW(run, BM_CLICK, 0, 0);
  const std::optional<DWORD> code = launcher.WaitForExit(kReplyTimeoutMs);
  Check(code == 0u, "the launcher closes with exit code 0 after Run",
        code ? std::to_wstring(*code) : std::wstring(L"still running"));
  return code.has_value();
}

// The stand-in's window: what it says, a picture of it, and its end on a key.
void CheckStandIn(const std::wstring& panels, const std::wstring& program, const std::wstring& shot) {
  HWND window = WaitForWindow([] { return FindTopWindow(kStandInClass, 0); }, nullptr, kStartTimeoutMs);
  Check(window != nullptr, "the started stand-in shows its window");
  if (!window) return;
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));

  Check(TextOf(window) == L"TouchLine Designer 7.4.1.9", "its caption names the program", TextOf(window));
  const std::wstring text = TextOf(FindControl(window, kStandInTextId));
  std::printf("its text:\n%s\n", Narrow(text).c_str());
  Check(Contains(text, L"TouchLine Designer, version 7.4.1.9"), "it says which program it is");
  Check(Contains(text, L"Program:\t" + program + L"\r\n"), "it says its own path");
  Check(Contains(text, L"Started in:\t" + panels + L"\r\n"), "it says its working folder, the panels folder");

  WaitUntilOnScreen(window);
  std::wstring error;
  Check(SaveWindowPng(window, shot, error), "screenshot " + Narrow(shot), error);

  PressKey(window, 'A');
  Check(process && WaitForSingleObject(process.Get(), kReplyTimeoutMs) == WAIT_OBJECT_0, "a key closes it");
  if (process) TerminateProcess(process.Get(), 1);  // no-op once it ended
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sample_run_driver <sample folder> <elsewhere folder> <screenshot.png>\n");
    return 2;
  }
  const std::wstring sample = WindowsPath(argv[1]);
  const std::wstring elsewhere = WindowsPath(argv[2]);
  const std::wstring shot = WindowsPath(argv[3]);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;

  // Unset, the stand-ins show their window instead of writing a report.
  SetEnvironmentVariableW(L"PANEL_STUB_RECORD", nullptr);
  const std::wstring panels = sample + L"\\panels";
  const std::wstring program = panels + L"\\touchline_designer_74.exe";
  // Started from another folder: the launcher reads the catalogue of its own folder.
  LauncherProcess launcher(sample + L"\\PanelLauncher.exe", elsewhere);
  Check(launcher.Started(), "start the sample's launcher", std::to_wstring(launcher.StartError()));
  if (launcher.Started() && RunFirstVersion(launcher, program)) CheckStandIn(panels, program, shot);
  launcher.End();
  Check(UnansweredMessages() == 0, "every message answered");
  std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "PASSED", failures);
  return failures ? 1 : 0;
}
