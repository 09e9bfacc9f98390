#pragma once
// Driving another process's window as a user or a screen reader would: messages with a deadline,
// texts and list items read back, keys pressed, the window's own pixels read, and waits for a
// state, each bounded.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A process start, generous where 32-bit code is emulated on a busy machine.
inline constexpr DWORD kStartTimeoutMs = 900000;
// One message handled by the launcher's thread.
inline constexpr DWORD kReplyTimeoutMs = 120000;

// A message sent and its answer. A message not answered within kReplyTimeoutMs is said on stdout
// and counted, and gives 0.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
int UnansweredMessages();

std::wstring TextOf(HWND window);
std::vector<std::wstring> ComboItems(HWND combo);
std::vector<std::wstring> ListLines(HWND list);
// "a|b|c": a list in one comparable text.
std::wstring Joined(const std::vector<std::wstring>& items);
// A message box's text: its one static control with text (the other holds the icon).
std::wstring MessageBoxText(HWND box);

// What the user does: picks an entry in the drop-down list, and the list tells its parent.
void Choose(HWND combo, int index);

// The control of the window's thread that has the keyboard focus.
HWND FocusOf(HWND window);
// A key press as the keyboard delivers it: into the window's queue, for the control with focus.
void PressKey(HWND window, WORD key);

// Asks `done` every 50 ms until it holds or `timeoutMs` has passed; whether it held.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kReplyTimeoutMs);

// A pixel of the window's client area, read through the window's own device context (not the
// screen's, so no other window can cover it). The window paints on its own thread and the display
// shows it a moment later, so this waits for the state the caller expects, not for a time: each
// read that fails (CLR_INVALID) or shows something else is retried, and the last good read is
// returned for the caller to describe (no value when no read succeeded).
std::optional<COLORREF> WaitForWindowPixel(HWND window, int x, int y, const std::function<bool(COLORREF)>& expected);

// UTF-8, for test output.
std::string Narrow(const std::wstring& text);
