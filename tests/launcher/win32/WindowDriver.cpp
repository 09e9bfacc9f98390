/*
 * Drives a window of another process through Send, which puts a deadline on what it sends so that
 * a hung target cannot block the caller for good. The text and list readers ask for a length, size
 * a buffer and then fetch into it, while key presses are posted and so return before they are
 * handled. State that shows up later is polled with WaitUntil, on which the pixel wait is built.
 */
#include "tests/launcher/win32/WindowDriver.h"

#include <cstdio>

#include "base/Text.h"
#include "base/TextWin32.h"
#include "launcher/win32/GdiHandles.h"
#include "tests/launcher/win32/WindowFinder.h"

namespace {

// A running total over the whole process that nothing here resets.
int unanswered = 0;

BOOL CALLBACK CollectStaticText(HWND child, LPARAM parameter) {
  auto& found = *reinterpret_cast<std::wstring*>(parameter);
  if (CompareStringOrdinal(ClassOf(child).c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
    const std::wstring text = TextOf(child);
    // A later non-empty text replaces an earlier one, while an empty one leaves the result alone.
    if (!text.empty()) found = text;
  }
  return TRUE;
}

// Item `index` of a list or combo box, through the length and text messages given.
std::wstring ItemText(HWND control, UINT lengthMessage, UINT textMessage, LRESULT index) {
  const LRESULT length = Send(control, lengthMessage, static_cast<WPARAM>(index));
  // LB_ERR and CB_ERR are negative, as for an index that no longer exists; the mark keeps the
  // item's place in the result.
  if (length < 0) return L"?";
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = Send(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

}  // namespace

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // Not SMTO_ABORTIFHUNG: that gives up at once on a thread that has not looked at its queue for
  // five seconds, which a launcher starting on a loaded machine may not have; the deadline is
  // the bound.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kReplyTimeoutMs, &result)) {
    ++unanswered;
    std::printf("no answer to message 0x%04X within %lu ms\n", message, static_cast<unsigned long>(kReplyTimeoutMs));
    std::fflush(stdout);
    return 0;
  }
  return static_cast<LRESULT>(result);
}

int UnansweredMessages() { return unanswered; }

std::wstring TextOf(HWND window) {
  const LRESULT length = Send(window, WM_GETTEXTLENGTH);
  // One more for the terminating null, which WM_GETTEXT counts in the size it is given but not in
  // the length it returns; the resize then drops it.
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  const LRESULT copied = Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  const LRESULT count = Send(combo, CB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) items.push_back(ItemText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
  return items;
}

std::vector<std::wstring> ListLines(HWND list) {
  std::vector<std::wstring> lines;
  const LRESULT count = Send(list, LB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) lines.push_back(ItemText(list, LB_GETTEXTLEN, LB_GETTEXT, i));
  return lines;
}

std::wstring Joined(const std::vector<std::wstring>& items) {
  std::wstring text;
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? L"" : L"|") + items[i];
  return text;
}

std::wstring MessageBoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(box, &CollectStaticText, reinterpret_cast<LPARAM>(&text));
  return text;
}

void Choose(HWND combo, int index) {
  Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index));
  // CB_SETCURSEL does not notify the parent itself, so the notification a user's choice would
  // cause is sent here.
  Send(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // GetFocus would see only the calling thread's queue; this asks about the thread that owns the
  // window.
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

void PressKey(HWND window, WORD key) {
  HWND target = FocusOf(window);
  if (target == nullptr) target = window;
  PostMessageW(target, WM_KEYDOWN, key, 1);
  // Repeat count 1, with bits 30 and 31 set: the key was down before and is now being released.
  PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (!done()) {
    // Checked only after `done` has failed, so the state is asked for at least once even with a
    // timeout of 0.
    if (GetTickCount64() >= deadline) return false;
    // Another process's state changes with no signal to wait on: look again shortly.
    Sleep(50);
  }
  return true;
}

std::optional<COLORREF> WaitForWindowPixel(HWND window, int x, int y, const std::function<bool(COLORREF)>& expected) {
  std::optional<COLORREF> last;
  int failedReads = 0;
  WaitUntil([&] {
    Send(window, WM_NULL);  // what was queued before, paint included, has been handled
    const WindowDc dc(window);
    const COLORREF colour = dc.Get() != nullptr ? GetPixel(dc.Get(), x, y) : CLR_INVALID;
    if (colour == CLR_INVALID) {
      if (failedReads++ == 0) std::printf("reading pixel (%d,%d) of the window failed; retrying\n", x, y);
      return false;
    }
    // Kept before the test, so a timeout still hands back the last colour seen.
    last = colour;
    return expected(colour);
  });
  if (failedReads > 0) std::printf("pixel (%d,%d): %d failed read(s)\n", x, y, failedReads);
  return last;
}

std::string Narrow(const std::wstring& text) { return ToUtf8(FromWide(text)); }
