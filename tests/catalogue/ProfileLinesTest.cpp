// The profile reading rules of docs/platform.md (ProfileLines.cpp), on our reader: the shared
// table of tricky files, then rules that need more than one read.
#include <gtest/gtest.h>

#include <cstddef>
#include <span>

#include "catalogue/ProfileFile.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/catalogue/ProfileCases.h"

namespace {

// Each row of ReadCases() runs as a separate test: its raw bytes go through Parse, and ReadString
// must give the expected value, with ReadView agreeing. The remaining tests start from UTF-16 text
// through ParseText, so the same line and name rules are checked without raw bytes to decode.
class ProfileReadRule : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadRule, ReadsAsWindowsDoes) {
  const ReadCase& c = GetParam();
  const ProfileFile profile = ProfileFile::Parse(AsBytes(c.file));
  const std::u16string value = profile.ReadString(c.section, c.key);
  EXPECT_EQ(Printable(value), Printable(c.expected));
  EXPECT_EQ(profile.ReadView(c.section, c.key), value);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileReadRule, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

TEST(ProfileRead, ParseTextFollowsTheSameRules) {
  // The lone \r ends the header line, and SYS0 loses its outer spaces and quotes. [MODEL] repeats
  // [model] in another case, so lookup stops at the first section and SYS2 reads as empty.
  const ProfileFile profile = ProfileFile::ParseText(u"[model]\r  SYS0 = \"x\" \n;SYS1=y\r\n[MODEL]\nSYS2=z");
  EXPECT_EQ(profile.ReadString(u"MODEL", u"SYS0"), u"x");
  EXPECT_EQ(profile.ReadString(u"MODEL", u"SYS1"), u"");
  EXPECT_EQ(profile.ReadString(u"MODEL", u"SYS2"), u"");
}

TEST(ProfileRead, NamesCompareWithoutRegardToCaseBeyondAscii) {
  const ProfileFile profile = ProfileFile::ParseText(u"[\u00c9T\u00c9]\nCL\u00c9=1\n");
  EXPECT_EQ(profile.ReadString(u"\u00e9t\u00e9", u"cl\u00e9"), u"1");
}

}  // namespace
