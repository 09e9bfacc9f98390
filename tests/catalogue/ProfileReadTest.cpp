// The profile reading rules of docs/platform.md, on our reader: the shared table of tricky files, then
// rules that need more than one read.
#include <gtest/gtest.h>

#include <cstddef>
#include <span>

#include "base/PlatformError.h"
#include "catalogue/ProfileFile.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/catalogue/ProfileCases.h"

namespace {

// Checks reading from bytes to values: Parse runs over the shared table, then over small inputs
// for section order, encoding detection and decoding, and LoadProfile runs on real files in a
// temporary folder. This helper views the string's bytes without copying them, so the string must
// outlive the span; a temporary argument lasts until the end of the full expression.
std::span<const std::byte> AsBytes(const std::string& s) { return std::as_bytes(std::span<const char>(s)); }

class ProfileReadRule : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadRule, ReadsAsWindowsDoes) {
  const ReadCase& c = GetParam();
  const ProfileFile profile = ProfileFile::Parse(AsBytes(c.file));
  const std::u16string value = profile.ReadString(c.section, c.key);
  EXPECT_EQ(Printable(value), Printable(c.expected));
  // The view must agree with the string for each row, including rows where the entry is missing.
  EXPECT_EQ(profile.ReadView(c.section, c.key), value);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileReadRule, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

TEST(ProfileRead, SectionsKeepFileOrderAndDuplicates) {
  // x=0 stands before any header and belongs to no section, and ;c is not an entry. That leaves
  // k=1, k=2 and bare under [A], while [a] stays a section of its own although lookups ignore
  // case.
  const std::string file = "x=0\r\n[A]\r\nk=1\r\n;c\r\nk=2\r\nbare\r\n[a]\r\nj=\"q\"\r\n";
  const auto sections = ProfileFile::Parse(AsBytes(file)).Sections();
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, u"A");
  ASSERT_EQ(sections[0].entries.size(), 3u);
  EXPECT_EQ(sections[0].entries[0].key, u"k");
  EXPECT_EQ(sections[0].entries[1].value, u"2");
  EXPECT_EQ(sections[0].entries[2].key, u"bare");
  EXPECT_FALSE(sections[0].entries[2].hasEquals);
  EXPECT_EQ(sections[1].name, u"a");
  EXPECT_EQ(sections[1].entries[0].value, u"q");
}

TEST(ProfileRead, ParseTextFollowsTheSameRules) {
  const ProfileFile profile = ProfileFile::ParseText(u"[model]\r  SYS0 = \"x\" \n;SYS1=y\r\n[MODEL]\nSYS2=z");
  EXPECT_EQ(profile.ReadString(u"MODEL", u"SYS0"), u"x");
  EXPECT_EQ(profile.ReadString(u"MODEL", u"SYS1"), u"");
  EXPECT_EQ(profile.ReadString(u"MODEL", u"SYS2"), u"");
}

TEST(ProfileRead, EncodingIsDetectedFromTheBytes) {
  EXPECT_EQ(DetectProfileEncoding(AsBytes("\xFF\xFE[")), ProfileEncoding::Utf16LE);
  // The length is given because the text holds a NUL, which would otherwise end the string after
  // the two mark bytes.
  EXPECT_EQ(DetectProfileEncoding(AsBytes(std::string("\xFE\xFF\0[", 4))), ProfileEncoding::Utf16BE);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("\xEF\xBB\xBF[")), ProfileEncoding::Utf8Bom);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("[M]\r\nk=\xC3\xA9")), ProfileEncoding::Utf8);
  // E9 opens a three-byte UTF-8 sequence but nothing follows it, so the bytes are not UTF-8. C3 A9
  // above is a complete pair.
  EXPECT_EQ(DetectProfileEncoding(AsBytes("[M]\r\nk=\xE9")), ProfileEncoding::Ansi);
  // Plain ASCII is valid UTF-8 too, yet it counts as ANSI, as does an empty file.
  EXPECT_EQ(DetectProfileEncoding(AsBytes("[M]\r\nk=v")), ProfileEncoding::Ansi);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("")), ProfileEncoding::Ansi);
  // Overlong forms and encoded surrogates are not valid UTF-8.
  EXPECT_EQ(DetectProfileEncoding(AsBytes("k=\xC0\xAF")), ProfileEncoding::Ansi);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("k=\xED\xA0\x80")), ProfileEncoding::Ansi);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("k=\xF0\x9F\x98\x80")), ProfileEncoding::Utf8);
}

TEST(ProfileRead, SurrogatePairsOfUtf8Survive) {
  const ProfileFile profile = ProfileFile::Parse(AsBytes("[M]\nk=\xF0\x9F\x98\x80\n"));
  // The four bytes decode to one character above U+FFFF, held as the two units D83D DE00.
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"\U0001F600");
}

TEST(ProfileRead, AnsiUsesWindows1252) {
  // The five bytes 1252 leaves undefined come through as the C1 controls, as MultiByteToWideChar gives them.
  const ProfileFile profile = ProfileFile::Parse(AsBytes("[M]\nk=\x80\x81\x8D\x9F\xA0\xFF\n"));
  // 80 and 9F map to U+20AC and U+0178, while A0 and FF keep their own numbers.
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"\u20ac\u0081\u008d\u0178\u00a0\u00ff");
}

TEST(ProfileRead, NamesCompareWithoutRegardToCaseBeyondAscii) {
  // Folding ASCII letters alone would miss both the section and the key here.
  const ProfileFile profile = ProfileFile::ParseText(u"[\u00c9T\u00c9]\nCL\u00c9=1\n");
  EXPECT_EQ(profile.ReadString(u"\u00e9t\u00e9", u"cl\u00e9"), u"1");
}

TEST(ProfileLoad, MissingFileIsAnEmptyProfile) {
  TempFolder dir;
  const ProfileFile profile = LoadProfile(dir.File(u"none.ini"));
  EXPECT_TRUE(profile.Sections().empty());
  const ProfileFile inMissingFolder = LoadProfile(dir.File(u"no-such-folder/none.ini"));
  EXPECT_TRUE(inMissingFolder.Sections().empty());
}

TEST(ProfileLoad, ReadsTheFileInOneGo) {
  TempFolder dir;
  WriteBytes(dir.File(u"p.ini"), "[M]\r\nk=v\r\n");
  EXPECT_EQ(LoadProfile(dir.File(u"p.ini")).ReadString(u"M", u"k"), u"v");
  EXPECT_TRUE(ProfileFileExists(dir.File(u"p.ini")));
}

TEST(ProfileLoad, FolderOfThatNameThrows) {
  TempFolder dir;
  std::filesystem::create_directory(ToPath(dir.File(u"p.ini")));
  // A folder is an error, not an empty profile, even though ProfileFileExists answers false for it
  // as it would for a missing file.
  EXPECT_THROW(LoadProfile(dir.File(u"p.ini")), PlatformError);
  EXPECT_FALSE(ProfileFileExists(dir.File(u"p.ini")));
}

}  // namespace
