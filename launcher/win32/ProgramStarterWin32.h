#pragma once
#include <string>

#include "launcher/ProgramStarter.h"

// Starts a program through the shell's "open" verb, then ends the process with exit code 0.
// This header stays free of <windows.h>: the owner window travels as an opaque handle.
class Win32ProgramStarter : public ProgramStarter {
 public:
  explicit Win32ProgramStarter(void* ownerWindow = nullptr) : owner_(ownerWindow) {}
  void SetOwner(void* ownerWindow) { owner_ = ownerWindow; }  // an HWND
  [[noreturn]] void OpenAndExit(const std::u16string& file, const std::u16string& workingFolder) override;

 private:
  void* owner_;
};
