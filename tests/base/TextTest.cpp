// UTF-8 at the edges: strict decoding (an invalid byte becomes U+FFFD, or its escape for file
// names), the same in the buffer form the catalogue reader decodes into, and the validity check.
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u16string text;
  bool valid;
};

const Utf8Case kCases[] = {
    {"Ascii", "k=v", u"k=v", true},
    {"TwoBytes", "caf\xC3\xA9", u"caf\u00E9", true},
    {"ThreeBytes", "\xE2\x82\xAC", u"\u20AC", true},
    {"FourBytesArePair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00", true},
    {"Overlong", "\xC0\xAF", u"\xFFFD\xFFFD", false},
    {"OverlongThree", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD", false},
    {"Surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD", false},
    {"PastUnicode", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD", false},
    {"CutShort", "a\xC3", u"a\xFFFD", false},
    {"LoneContinuation", "\x80x", u"\xFFFDx", false},
    {"BadContinuation", "\xC3(", u"\xFFFD(", false},
    {"Empty", "", u"", true},
};

TEST(Text, FromUtf8DecodesStrictly) {
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromUtf8(c.bytes), c.text);
    std::u16string buffer(c.bytes.size(), u'\0');
    buffer.resize(FromUtf8(c.bytes, buffer.data()));
    EXPECT_EQ(buffer, c.text);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

TEST(Text, FileSystemNamesKeepInvalidBytes) {
  EXPECT_EQ(FromFileSystemName("caf\xE9"), u"caf\xDCE9");
  EXPECT_EQ(ToFileSystemName(FromFileSystemName("caf\xE9\xC3\xA9")), "caf\xE9\xC3\xA9");
}

}  // namespace
