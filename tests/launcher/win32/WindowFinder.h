#pragma once
// Finding another program's windows: shared by the window tests, the end-to-end test and winshot.
#include <windows.h>

#include <functional>
#include <string>

std::wstring ClassOf(HWND window);

// A visible top-level window of `className`, of the process `processId` unless that is 0.
HWND FindTopWindow(const wchar_t* className, DWORD processId) noexcept;

// Asks `find` until it gives a window, the process `process` (unless nullptr) ends, or
// `timeoutMs` has passed; nullptr unless a window was found.
HWND WaitForWindow(const std::function<HWND()>& find, HANDLE process, DWORD timeoutMs);

// WaitForWindow for FindTopWindow(className, processId).
HWND WaitForTopWindow(const wchar_t* className, DWORD processId, HANDLE process, DWORD timeoutMs);

// Any descendant with the control identifier: some controls sit in a group box.
HWND FindControl(HWND window, int id) noexcept;
