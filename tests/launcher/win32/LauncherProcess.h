#pragma once
// The launcher (or any program) started out of process, for tests that drive it from outside as
// a user would: its window awaited by state, its end awaited with a deadline, and ended if it is
// still running when its owner goes.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "base/HandlesWin32.h"

// Paths from the build tree are Unix paths; under wine drive Z: is their root.
std::wstring WindowsPath(std::wstring path);

class LauncherProcess {
 public:
  // Starts `exe` with `currentFolder` as its current folder and this process's environment.
  LauncherProcess(const std::wstring& exe, const std::wstring& currentFolder);
  ~LauncherProcess() { End(); }
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;
  LauncherProcess(LauncherProcess&&) noexcept = default;
  LauncherProcess& operator=(LauncherProcess&&) = delete;

  bool Started() const { return static_cast<bool>(process_); }
  DWORD StartError() const { return startError_; }
  DWORD Id() const { return id_; }

  // A visible top-level window of the process with the class given, once its thread has handled
  // every message so far; nullptr when the process ended or the time ran out first.
  HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs) const;
  // The first window `find` gives, the same way.
  HWND WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs) const;

  // The exit code once the process has ended within the time given.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs) const;

  // Ends the process if it still runs, and waits until it is gone.
  void End();

 private:
  UniqueKernelHandle process_;
  DWORD id_ = 0;
  DWORD startError_ = 0;
};
