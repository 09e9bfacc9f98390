#include "tools/common/NearestNames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct NearCase {
  std::u16string name;
  std::vector<std::u16string> expected;
};

const std::vector<std::u16string> kModels = {u"TouchLine 7", u"KP-300", u"KP-500", u"TouchLine 10", u"Alpha"};

TEST(NearestNames, CaseAndBlanksIgnoredSmallEditsFound) {
  const std::vector<NearCase> cases = {
      {u"TouchLine7", {u"TouchLine 7", u"TouchLine 10"}},  // blanks only first, then one edit more
      {u"touchline 7", {u"TouchLine 7", u"TouchLine 10"}},
      {u"KP-400", {u"KP-300", u"KP-500"}},  // ties keep the catalogue's order
      {u"Alfa", {u"Alpha"}},
      {u"Beta", {}},
      {u"", {}},
      {u"X", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestNames(c.name, kModels), c.expected) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(NearestNames, AtMostTheNumberAskedDuplicatesOnce) {
  const std::vector<std::u16string> labels = {u"V1.0", u"V1.1", u"V1.0", u"V1.2", u"V1.3"};
  EXPECT_EQ(NearestNames(u"v1.0", labels, 2), (std::vector<std::u16string>{u"V1.0", u"V1.1"}));
  EXPECT_EQ(NameKey(u" Touch\tLine 7 "), u"TOUCHLINE7");
  // A name far longer than any catalogue name is not compared, so it costs nothing.
  EXPECT_TRUE(NearestNames(std::u16string(100000, u'a'), labels).empty());
}

}  // namespace
