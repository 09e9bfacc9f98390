#include "tools/common/Wildcard.h"

#include <gtest/gtest.h>

namespace {

struct WildcardCase {
  const char16_t* pattern;
  const char16_t* name;
  bool matches;
};

// '*' takes any run (none too), '?' exactly one character, the rest without regard to case, as
// Windows compares names; only the long name counts.
constexpr WildcardCase kCases[] = {
    {u"*.exe", u"kp500_studio.exe", true},
    {u"*.exe", u"KP500.EXE", true},
    {u"*.exe", u"x.exe1", false},
    {u"*.exe", u".exe", true},
    {u"*.exe", u"exe", false},
    {u"TLD*.exe", u"tld_76.exe", true},
    {u"TLD*.exe", u"atld.exe", false},
    {u"TLD?.exe", u"TLD7.exe", true},
    {u"TLD?.exe", u"TLD.exe", false},
    {u"TLD?.exe", u"TLD76.exe", false},
    {u"*_*_7?.exe", u"touchline_designer_76.exe", true},  // the first '*' must give back what it took
    {u"*a*a*a", u"aaaa", true},
    {u"*a*a*a", u"aab", false},
    {u"*", u"", true},
    {u"", u"", true},
    {u"?", u"", false},
    {u"caf\u00C9*", u"caf\u00E9.exe", true},  // non-ASCII letters fold as Windows folds them
    {u"**.exe", u"a.exe", true},
};

TEST(Wildcard, MatchesAsWindowsNamesCompare) {
  for (const auto& c : kCases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
        << "pattern " << testing::PrintToString(std::u16string(c.pattern)) << " name "
        << testing::PrintToString(std::u16string(c.name));
  }
}

TEST(Wildcard, TellsAPatternFromAName) {
  EXPECT_TRUE(HasWildcard(u"panels\\*.exe"));
  EXPECT_TRUE(HasWildcard(u"TLD?.exe"));
  EXPECT_FALSE(HasWildcard(u"C:\\Site\\panels\\kp500_studio.exe"));
}

}  // namespace
