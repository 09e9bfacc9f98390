// Ordinal comparison without regard to case where Windows is not there to do it: the generated
// table gives the same upper case of each code unit as the platform's (tested under wine).
#include "base/Text.h"
#include "base/UpperCaseTable.h"

char16_t ToUpperBeyondAscii(char16_t c) noexcept { return UpperCaseByTable(c); }

int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
  return CompareUpperCasedUnits(a, b);
}
