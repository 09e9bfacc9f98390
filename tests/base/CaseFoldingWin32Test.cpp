// The generated table against the platform, for every code unit: what LCMapStringEx upper-cases
// it to (file-system rules) and what CompareStringOrdinal holds equal to it without regard to case.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/UpperCaseTable.h"

namespace {

std::string Hex(unsigned unit) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", unit);
  return text;
}

TEST(CaseFoldingOnWindows, TheGeneratedTableIsThePlatformsUpperCaseForEveryCodeUnit) {
  std::vector<std::string> differences;
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const wchar_t unit = static_cast<wchar_t>(u);
    const wchar_t table = static_cast<wchar_t>(UpperCaseByTable(static_cast<char16_t>(u)));
    wchar_t platform[2] = {};
    const int written =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &unit, 1, platform, 2, nullptr, nullptr, 0);
    if (written != 1 || platform[0] != table) {
      differences.push_back(Hex(u) + ": table " + Hex(table) + ", LCMapStringEx " +
                            (written == 1 ? Hex(platform[0]) : "fails"));
    }
    if (CompareStringOrdinal(&unit, 1, &table, 1, TRUE) != CSTR_EQUAL) {
      differences.push_back(Hex(u) + ": CompareStringOrdinal does not hold it equal to " + Hex(table));
    }
  }
  std::string shown;
  for (size_t i = 0; i < differences.size() && i < 20; ++i) shown += "\n  " + differences[i];
  EXPECT_TRUE(differences.empty()) << differences.size() << " differences:" << shown;
}

}  // namespace
