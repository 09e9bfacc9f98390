#pragma once
// Finding a program's window and saving what it shows on screen as a PNG file.
#include <windows.h>

#include <string>

// A visible top-level window of `className`, of the process `processId` unless that is 0.
HWND FindTopWindow(const wchar_t* className, DWORD processId) noexcept;

// Polls for such a window until `timeoutMs` has passed; nullptr if none appeared. Returns once
// the window's thread has handled the messages sent so far, so it has been painted.
HWND WaitForTopWindow(const wchar_t* className, DWORD processId, DWORD timeoutMs) noexcept;

// Copies the window's rectangle from the screen (frame included) into a PNG file, written with
// WIC's PNG encoder. On failure returns false with a reason in `error`. COM must be initialised.
bool SaveWindowPng(HWND window, const std::wstring& path, std::wstring& error) noexcept;
