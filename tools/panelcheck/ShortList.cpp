/*
 * Joins names into one phrase, cutting a long list to its first few and a count of the rest.
 */
#include "tools/panelcheck/ShortList.h"

#include "base/Text.h"

std::u16string ShortList(const std::vector<std::u16string>& names, size_t shown) {
  // Naming the one more is as short as counting it.
  const size_t listed = names.size() <= shown + 1 ? names.size() : shown;
  std::u16string out;
  for (size_t i = 0; i < listed; ++i) {
    if (i > 0) out += (i + 1 == listed && listed == names.size()) ? u" and " : u", ";
    out += names[i];
  }
  // With shown at 3, five names end in "c and 2 more".
  if (listed < names.size()) out += u" and " + ToU16(static_cast<long long>(names.size() - listed)) + u" more";
  return out;
}
