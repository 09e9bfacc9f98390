// Bad input gives a clear outcome and no crash: binary garbage, a 10 MB file, a 1 MB line, no
// final line end, CR-only line ends, NUL bytes, broken UTF-16.
#include <gtest/gtest.h>

#include <random>
#include <span>

#include "base/Text.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileWriter.h"
#include "tests/catalogue/CatalogueTestSupport.h"

using namespace std::string_literals;

namespace {

// The seed alone fixes the bytes, since the C++ standard defines the sequence of std::mt19937, so
// a failing seed can be run again with the same file.
std::string Garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& ch : out) ch = static_cast<char>(random() & 0xFF);
  return out;
}

TEST(ProfileBadInput, BinaryGarbageParsesAndLaterSectionsRead) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    // No garbage line may open a section named M before ours.
    std::string garbage = Garbage(size_t{64} * 1024, seed);
    for (char& ch : garbage) {
      if (ch == '[') ch = '{';
    }
    // The leading CR LF ends the last garbage line; without it [M] would stand inside that line
    // and open no section.
    const std::string file = garbage + "\r\n[M]\r\nk=v\r\n";
    const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
    EXPECT_EQ(profile.ReadString(u"M", u"k"), u"v") << "seed " << seed;
  }
}

TEST(ProfileBadInput, GarbageWithBracketsDoesNotCrash) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::string file = Garbage(size_t{16} * 1024, seed);
    const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
    // Sections() walks the whole file, while a single read may stop at the line it wants, so this
    // takes the garbage through the parser to its last byte.
    for (const auto& section : profile.Sections()) {
      for (const auto& entry : section.entries) EXPECT_LE(entry.value.size(), kProfileMaxValue);
    }
    // The writer keeps garbage byte for byte around what it adds.
    const auto out = UpdateProfileBytes(AsBytes(file), u"New", u"k", u"v");
    // This must stop the test, because the next line reads file.size() bytes from out.
    ASSERT_GE(out.size(), file.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), file.size()), file);
  }
}

TEST(ProfileBadInput, TenMegabyteFile) {
  std::string file = "[MODEL]\r\n";
  int lines = 0;
  // The size is tested before a line is added, so the text ends slightly above 10 MB. Lines take
  // 61 to 66 bytes, which gives well over 100000 keys.
  while (file.size() < size_t{10} * 1024 * 1024) {
    file += "KEY" + std::to_string(lines++) + "=some value of a reasonable length for a catalogue line\r\n";
  }
  file += "[LAST]\r\nK=end\r\n";
  TempFolder dir;
  WriteBytes(dir.File(u"big.ini"), file);
  const ProfileFile profile = LoadProfile(dir.File(u"big.ini"));
  EXPECT_EQ(profile.ReadString(u"MODEL", u"KEY0"), u"some value of a reasonable length for a catalogue line");
  EXPECT_EQ(profile.ReadString(u"MODEL", u"KEY1000"), u"some value of a reasonable length for a catalogue line");
  EXPECT_EQ(profile.ReadString(u"LAST", u"K"), u"end");
  // And one write into it.
  WriteProfileEntry(dir.File(u"big.ini"), u"LAST", u"K", u"changed");
  const std::string after = ReadBytes(dir.File(u"big.ini"));
  // "end" becomes "changed", 3 characters to 7, hence 4 bytes more.
  EXPECT_EQ(after.size(), file.size() + 4);
  // The last 5 bytes of the old file are "end\r\n"; everything before them, "K=" included, must be
  // unchanged.
  EXPECT_EQ(after.compare(0, file.size() - 5, file, 0, file.size() - 5), 0);
}

TEST(ProfileBadInput, OneMegabyteLine) {
  // The first long line is a value to be cut; the second has no '=' and is a key without a value.
  // Neither may spill into the line after it.
  const std::string file = "[M]\r\nbig=" + std::string(size_t{1024} * 1024, 'a') + "\r\nnext=1\r\n" +
                           std::string(size_t{1024} * 1024, 'b') + "\r\nlast=2";
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"M", u"big"), std::u16string(kProfileMaxValue, u'a'));
  EXPECT_EQ(profile.ReadString(u"M", u"next"), u"1");
  EXPECT_EQ(profile.ReadString(u"M", u"last"), u"2");
}

TEST(ProfileBadInput, NoTrailingNewline) {
  const ProfileFile profile = ProfileFile::Parse(AsBytes("[M]\r\nk=v"));
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"v");
  const ProfileFile header = ProfileFile::Parse(AsBytes("[M]"));
  ASSERT_EQ(header.Sections().size(), 1u);
}

TEST(ProfileBadInput, CrOnlyLineEnds) {
  // A CR pairs only with an LF right after it, so "\r\r" is two line ends with an empty line
  // between them, and j still belongs to M.
  const ProfileFile profile = ProfileFile::Parse(AsBytes("[M]\rk=v\r\rj=w\r"));
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"v");
  EXPECT_EQ(profile.ReadString(u"M", u"j"), u"w");
}

TEST(ProfileBadInput, NulEndsTheLinesContent) {
  // The s suffix keeps the NULs: built from a plain pointer, the string would end at the first one
  // and be empty here.
  const std::string file = "\0[X]\r\n[M\0]junk\r\nk=ab\0cd=ef\r\nz\0=1\r\n\0\0\0\r\nj=2\r\n"s;
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"X", u"k"), u"");    // the line "\0[X]" is empty
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"ab");  // "[M" is a header without ']'
  EXPECT_EQ(profile.ReadString(u"M", u"z"), u"");    // "z" has no '='
  EXPECT_EQ(profile.ReadString(u"M", u"j"), u"2");
}

TEST(ProfileBadInput, NulCodeUnitsInUtf16) {
  // ASCII text in UTF-16 has a zero in every second byte, so only a whole zero code unit may end a
  // line's content, not a zero byte.
  const std::string file = Utf16LEFile(u"[M]\r\nk=ab\0cd\r\nj=2\r\n"s);
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"ab");
  EXPECT_EQ(profile.ReadString(u"M", u"j"), u"2");
}

TEST(ProfileBadInput, Utf16WithoutBomReadsAsNarrowTextAndFindsNothing) {
  std::string file;
  for (const char ch : std::string("[M]\r\nk=v\r\n")) file += std::string(1, ch) + '\0';
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"");
}

TEST(ProfileBadInput, Utf16OddLengthAndLoneSurrogates) {
  // The added byte is half a code unit and must vanish: j stays exactly one lone surrogate, which
  // is passed on and not replaced.
  std::string file = Utf16LEFile(u"[M]\r\nk=\xD800x\r\nj=\xDC00") + "\x7F";
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"\xD800x");
  EXPECT_EQ(profile.ReadString(u"M", u"j"), u"\xDC00");
}

TEST(ProfileBadInput, BomOnlyAndTruncatedUtf8) {
  EXPECT_TRUE(ProfileFile::Parse(AsBytes("\xFF\xFE")).Sections().empty());
  // Half a mark is no mark: the byte is ordinary text before any header, so there is still no
  // section.
  EXPECT_TRUE(ProfileFile::Parse(AsBytes("\xFF")).Sections().empty());
  EXPECT_TRUE(ProfileFile::Parse(AsBytes("\xEF\xBB\xBF")).Sections().empty());
  // A UTF-8 file cut inside a character is not valid UTF-8: it reads as ANSI.
  const ProfileFile cut = ProfileFile::Parse(AsBytes("[M]\nk=\xC3\xA9\xC3"));
  // The check covers the whole file, so the stray C3 at the end turns even the valid pair C3 A9
  // into two characters.
  EXPECT_EQ(cut.ReadString(u"M", u"k"), u"\u00c3\u00a9\u00c3");
  // With a UTF-8 mark, a broken sequence becomes U+FFFD.
  const ProfileFile marked =
      ProfileFile::Parse(AsBytes("\xEF\xBB\xBF[M]\nk=a\xFF"
                                 "b"));
  // The literal above is split because 'b' is a hex digit and would otherwise join the \xFF
  // escape.
  EXPECT_EQ(marked.ReadString(u"M", u"k"), u"a\uFFFDb");
}

// panelcheck names the line of each finding: the numbers count every kind of line end, blank
// lines and comments, whatever was read before.
TEST(ProfileBadInput, SectionsCarryTheirLineNumbers) {
  struct Case {
    const char* name;
    std::string file;
  };
  const std::u16string text = u"k=before\r\n[A]\r\n\r\n; note\nx=1\r  y = 2\n\n  [B] junk\r\nx\r\n[A]\nz=3";
  for (const Case& c : {Case{"ANSI", ToUtf8(text)}, Case{"UTF-16", Utf16LEFile(text)},
                        Case{"UTF-8 with a mark", "\xEF\xBB\xBF" + ToUtf8(text)}}) {
    SCOPED_TRACE(c.name);
    const ProfileFile profile = ProfileFile::Parse(AsBytes(c.file));
    EXPECT_EQ(profile.ReadString(u"B", u"x"), u"");  // parses B first, out of order
    const auto sections = profile.Sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].line, 2u);
    ASSERT_EQ(sections[0].entries.size(), 2u);
    EXPECT_EQ(sections[0].entries[0].line, 5u);
    EXPECT_EQ(sections[0].entries[1].line, 6u);
    // B was parsed before A's lines were asked for, so its number shows that the count does not
    // depend on the order of parsing.
    EXPECT_EQ(sections[1].line, 8u);
    ASSERT_EQ(sections[1].entries.size(), 1u);
    EXPECT_EQ(sections[1].entries[0].line, 9u);
    EXPECT_EQ(sections[2].line, 10u);
    EXPECT_EQ(sections[2].entries[0].line, 11u);
  }
}

}  // namespace
