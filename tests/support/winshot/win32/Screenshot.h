#pragma once
// Saving what a window shows on screen as a PNG file (the window found with
// tests/launcher/win32/WindowFinder.h).
#include <windows.h>

#include <string>

// Returns once the window's thread has handled the messages sent so far, so it has been painted,
// and the display has had time to show it.
void WaitUntilOnScreen(HWND window) noexcept;

// Copies the window's rectangle from the screen (frame included) into a PNG file, written with
// WIC's PNG encoder. On failure returns false with a reason in `error`. COM must be initialised.
bool SaveWindowPng(HWND window, const std::wstring& path, std::wstring& error) noexcept;
