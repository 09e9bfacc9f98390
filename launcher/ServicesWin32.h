#pragma once
#include <string>
#include <vector>

#include "launcher/Controls.h"

// The Win32 platform services of the launcher. This header stays free of <windows.h>: the owner
// window travels as an opaque handle.

// Lists "*.exe" of a folder with FindFirstFileExW and makes the folder current.
class Win32FolderListing : public FolderListing {
 public:
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override;
};

// Starts a program through the shell's "open" verb, then ends the process with exit code 0.
class Win32ProgramStarter : public ProgramStarter {
 public:
  explicit Win32ProgramStarter(void* ownerWindow = nullptr) : owner_(ownerWindow) {}
  void SetOwner(void* ownerWindow) { owner_ = ownerWindow; }  // an HWND
  [[noreturn]] void OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) override;

 private:
  void* owner_;
};
