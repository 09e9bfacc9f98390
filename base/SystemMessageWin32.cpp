/*
 * Turns a Windows error number into readable UTF-16 text by having FormatMessageW allocate the
 * string and returning a trimmed copy.
 */
#include "base/SystemMessageWin32.h"

#include <windows.h>

#include "base/HandlesWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"

std::u16string SystemMessage(uint32_t errorCode) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // Takes ownership before the check below, so the buffer is freed on either return, after the
  // result has been built.
  const UniqueLocalMemory<wchar_t> owner(text);
  if (length == 0 || text == nullptr) return u"System error " + ToU16Unsigned(errorCode) + u".";
  std::wstring_view view(text, length);
  while (!view.empty() && (view.back() == L'\n' || view.back() == L'\r' || view.back() == L' ')) view.remove_suffix(1);
  return FromWide(view);
}
