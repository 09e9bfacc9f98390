// Test helper: a program that imports version.dll by name, as the programs under test must not.
// Beside the planted version.dll it loads that one: the proof that the plant and the loader's
// settings of the test would catch such an import.
#include <windows.h>
#include <winver.h>

int wmain() {
  DWORD handle = 0;
  return GetFileVersionInfoSizeW(L"kernel32.dll", &handle) == 0 ? 1 : 0;
}
