/*
 * Finds the DPI of a window and the outer size that a wanted client area needs. Both public
 * functions look up the newer user32 call by name on first use and keep the pointer, null
 * included, for the life of the process. Where it is missing or fails, they fall back to older
 * calls.
 */
#include "launcher/win32/Dpi.h"

#include "launcher/win32/GdiHandles.h"

namespace {

template <typename Function>
Function User32Function(const char* name) noexcept {
  // user32.dll is already loaded by this program, so its handle is only looked up and must not be
  // freed.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // The cast goes through void*: FARPROC's signature is not the function's.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

int ScreenDpi() noexcept {
  const WindowDc screen(nullptr);
  if (screen.Get() == nullptr) return USER_DEFAULT_SCREEN_DPI;
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

int DpiForWindow(HWND window) noexcept {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  // A null window goes straight to the screen's DPI, which is how a size can be chosen before the
  // window exists.
  if (getDpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) noexcept {
  static const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, clientWidth, clientHeight};
  const bool adjusted =
      adjustForDpi != nullptr && adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)) != FALSE;
  if (!adjusted) AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  // Adjusting moves left and top below zero to make room for the frame, so the outer size is the
  // difference of the edges, not right and bottom.
  return {rect.right - rect.left, rect.bottom - rect.top};
}
