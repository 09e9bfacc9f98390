#pragma once
// DLLs from the system folder only. A program imports by name only DLLs that Windows always takes
// from its own folder (KnownDLLs, and comctl32 through the manifest); every other system DLL is
// loaded here, by its full path, when first needed. A DLL of the same name beside the program, in
// the panels folder or in the current folder is therefore never loaded (docs/platform.md).
#include <windows.h>

#include <string>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

// The function, or nullptr when the DLL or the function is not there. The DLL stays loaded.
template <typename Function>
Function SystemFunction(const wchar_t* dll, const char* name) noexcept {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  HMODULE module = nullptr;
  try {
    const std::wstring path = std::wstring(folder, length) + L"\\" + dll;
    module = LoadLibraryW(path.c_str());
  } catch (...) {
    return nullptr;
  }
  if (module == nullptr) return nullptr;
  // The cast goes through void*: FARPROC's signature is not the function's.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Takes the program's and the current folder out of the search for DLLs that the system itself
// loads later by name (a DLL's own imports, COM servers). First thing in every program.
// SetDefaultDllDirectories came with an update of Windows 7, so it is looked up at run time.
inline void RestrictDllSearchToSystem() noexcept {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const auto setDefaultDllDirectories =
      kernel32 == nullptr ? nullptr
                          : reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")));
  if (setDefaultDllDirectories == nullptr || setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) == FALSE) {
    SetDllDirectoryW(L"");  // at least take the current folder out of the search
  }
}
