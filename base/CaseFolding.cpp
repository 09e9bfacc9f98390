// Ordinal comparison without regard to case where Windows is not there to do it: the generated
// table gives the same upper case of each code unit as the platform's (tested under wine).
#include "base/Text.h"
#include "base/UpperCaseTable.h"

char16_t ToUpperOrdinal(char16_t c) noexcept { return c < 0x80 ? ToUpperAscii(c) : UpperCaseByTable(c); }

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && CompareOrdinalIgnoreCase(a, b) == 0;
}

int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = ToUpperOrdinal(a[i]);
    const char16_t y = ToUpperOrdinal(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
