#pragma once
// A function of a Windows system DLL, loaded from the system folder when first asked for. DLLs
// that only some actions need are not loaded with the program: each one costs start-up time.
#include <windows.h>

#include <string>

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
