#pragma once
// For test programs that start another program whose output must reach their own.
#include <windows.h>

// Start-up information that passes this process's standard handles on (CreateProcessW with
// bInheritHandles TRUE).
inline STARTUPINFOW StartupWithOurStandardHandles() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  return startup;
}
