#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "tools/common/NearestNames.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::u16string> candidates;
  std::vector<std::u16string> nearest;
};

// clang-format off
const Case kCases[] = {
    // Case and blanks do not count: these are the same name.
    {"touchline7", {u"KP-300", u"TouchLine 7"}, {u"TouchLine 7"}},
    // A swap of two neighbours is one typo.
    {"VERFIEL1", {u"MOD", u"FIRM1", u"SOFT1", u"VERFILE1"}, {u"VERFILE1"}},
    {"MODLE", {u"MODEL", u"PAN0"}, {u"MODEL"}},
    // Only the nearest: the one typo wins over the two.
    {"Site Modle 1", {u"Site Model 0", u"Site Model 1", u"Site Model 2"}, {u"Site Model 1"}},
    // Equally near: all of them, in the candidates' order, and a candidate given twice once.
    {"KP-400", {u"KP-500", u"KP-300", u"KP-300"}, {u"KP-500", u"KP-300"}},
    // Beyond a typo's reach: one edit for short names, two up to eight characters.
    {"SYSTEM", {u"SYS0"}, {}},
    {"FIRMWARE", {u"FIRM0"}, {}},
    {"PANEL1", {u"MODEL", u"PAN1"}, {u"PAN1"}},
    {"AB", {u"XY"}, {}},
    // The reach is the longer name's: a short misspelling of a longer name is still found.
    {"Alfa", {u"Alpha", u"Beta"}, {u"Alpha"}},
    {"", {u"A", u"AB"}, {u"A"}},
    {"Alpha", {}, {}},
};
// clang-format on

TEST(NearestNames, FindsWhatATypoWasMeantToBe) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NearestNames(FromUtf8(c.name), c.candidates), c.nearest);
  }
}

TEST(NearestNames, GivesAtMostTheLimit) {
  const std::vector<std::u16string> candidates{u"A1", u"A2", u"A3", u"A4"};
  EXPECT_EQ(NearestNames(u"A", candidates, 2), (std::vector<std::u16string>{u"A1", u"A2"}));
}

TEST(NearestNames, KeyDropsBlanksAndCaseAndLongNamesCostNothing) {
  EXPECT_EQ(NameKey(u" Touch\tLine 7 "), u"TOUCHLINE7");
  const std::vector<std::u16string> labels{u"V1.0", u"V1.1"};
  EXPECT_TRUE(NearestNames(std::u16string(100000, u'a'), labels).empty());
}

}  // namespace
