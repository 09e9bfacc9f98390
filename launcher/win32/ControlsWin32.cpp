/*
 * Carries out the control layer's calls as window messages and window functions on borrowed
 * handles. Text is converted to wide strings on the way in and back on the way out. No item,
 * selection or caption is stored here, so each query asks the control itself. Failed reads become
 * empty text, zero or -1, while a failed addition throws.
 */
#include "launcher/win32/ControlsWin32.h"

#include "base/PlatformError.h"
#include "base/TextWin32.h"

namespace {

// Adding fails only when the control runs out of memory: a real failure, not a soft outcome.
void ThrowIfAddFailed(LRESULT result, LRESULT errSpace, LRESULT err) {
  if (result == errSpace || result == err) throw PlatformError(u"Not enough memory to add an item to a list");
}

// Serves both list kinds, which differ only in their message numbers and error value. An index
// that the control rejects gives an empty string.
std::u16string ItemText(HWND control, UINT lengthMessage, UINT textMessage, LRESULT err, int index) {
  const LRESULT length = SendMessageW(control, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length == err || length < 0) return {};
  // The reported length leaves out the terminator, which the control writes too, hence the extra
  // character.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  if (copied == err || copied < 0) return {};
  // The length message may report more than the text really has, so the count actually copied
  // decides the final size.
  text.resize(static_cast<size_t>(copied));
  return FromWide(text);
}

}  // namespace

void Win32ComboBox::Clear() { SendMessageW(combo_, CB_RESETCONTENT, 0, 0); }

void Win32ComboBox::Add(const std::u16string& item) {
  const std::wstring text = ToWide(item);
  ThrowIfAddFailed(SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())), CB_ERRSPACE, CB_ERR);
}

int Win32ComboBox::Count() const {
  const LRESULT count = SendMessageW(combo_, CB_GETCOUNT, 0, 0);
  // The error value is negative, so a failed query counts as an empty list and Item then refuses
  // every index.
  return count > 0 ? static_cast<int>(count) : 0;
}

std::u16string Win32ComboBox::Item(int index) const {
  // Checked before the index is cast to the unsigned WPARAM. The -1 of "nothing selected" ends
  // here as well.
  if (index < 0 || index >= Count()) return {};
  return ItemText(combo_, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ERR, index);
}

int Win32ComboBox::SelectedIndex() const {
  const LRESULT index = SendMessageW(combo_, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

// An index of -1 clears the selection.
void Win32ComboBox::SetSelectedIndex(int index) { SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

// With nothing selected, SelectedIndex gives -1 and Item turns that into an empty string.
std::u16string Win32ComboBox::Text() const { return Item(SelectedIndex()); }

void Win32ComboBox::Focus() { ::SetFocus(combo_); }

void Win32ListBox::Clear() { SendMessageW(list_, LB_RESETCONTENT, 0, 0); }

void Win32ListBox::Add(const std::u16string& line) {
  const std::wstring text = ToWide(line);
  ThrowIfAddFailed(SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())), LB_ERRSPACE, LB_ERR);
}

int Win32ListBox::Count() const {
  const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
  return count > 0 ? static_cast<int>(count) : 0;
}

std::u16string Win32ListBox::Item(int index) const {
  if (index < 0 || index >= Count()) return {};
  return ItemText(list_, LB_GETTEXTLEN, LB_GETTEXT, LB_ERR, index);
}

void Win32Button::SetEnabled(bool enabled) { EnableWindow(button_, enabled ? TRUE : FALSE); }

bool Win32Button::IsEnabled() const { return IsWindowEnabled(button_) != FALSE; }

// GetFocus returns null when no window of this thread has the focus; without the first test, a
// wrapper with no handle would then claim it.
bool Win32Button::HasFocus() const { return button_ != nullptr && GetFocus() == button_; }

void Win32Caption::SetCaption(const std::u16string& caption) {
  const std::wstring text = ToWide(caption);
  SetWindowTextW(window_, text.c_str());
}

std::u16string Win32Caption::Caption() const {
  const int length = GetWindowTextLengthW(window_);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The size passed counts the terminator, while the result does not. A result of 0 leaves the
  // caption empty.
  const int copied = GetWindowTextW(window_, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return FromWide(text);
}
