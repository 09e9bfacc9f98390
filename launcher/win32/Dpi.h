#pragma once
// Per-monitor DPI support. The calls that came with Windows 10 are loaded at run time, so the
// program still starts on older systems and falls back to the system DPI there.
#include <windows.h>

// The window's DPI; the screen's LOGPIXELSY where the system cannot say per window.
int DpiForWindow(HWND window) noexcept;

// The outer size of a window whose client area is `clientWidth` x `clientHeight` at `dpi`.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) noexcept;
