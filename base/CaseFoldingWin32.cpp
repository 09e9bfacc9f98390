// Ordinal comparison without regard to case on Windows: the platform's own, so that names match
// and sort exactly as the file system and the profile functions see them on this system.
#include <windows.h>

#include <climits>

#include "base/Text.h"
#include "base/UpperCaseTable.h"

namespace {

const wchar_t* Wide(std::u16string_view text) noexcept {
  // wchar_t is UTF-16 on Windows; an empty view may have no storage.
  return text.empty() ? L"" : reinterpret_cast<const wchar_t*>(text.data());
}

}  // namespace

// Without LCMAP_LINGUISTIC_CASING, upper-casing follows the file system's rules: one code unit
// gives one code unit, the same table CompareStringOrdinal uses.
char16_t ToUpperBeyondAscii(char16_t c) noexcept {
  const wchar_t in = static_cast<wchar_t>(c);
  wchar_t out[2] = {};
  const int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &in, 1, out, 2, nullptr, nullptr, 0);
  return written == 1 ? static_cast<char16_t>(out[0]) : UpperCaseByTable(c);
}

int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() > INT_MAX || b.size() > INT_MAX) return CompareUpperCasedUnits(a, b);
  const int result =
      CompareStringOrdinal(Wide(a), static_cast<int>(a.size()), Wide(b), static_cast<int>(b.size()), TRUE);
  if (result == 0) return CompareUpperCasedUnits(a, b);  // refused (it never is for valid lengths)
  return result - CSTR_EQUAL;
}
