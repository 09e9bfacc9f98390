// How the bytes of a profile are text: the byte-order mark or the UTF-8 check decides, and each
// encoding decodes as Windows decodes it.
#include <gtest/gtest.h>

#include "catalogue/ProfileEncoding.h"
#include "catalogue/ProfileFile.h"
#include "tests/catalogue/CatalogueTestSupport.h"

namespace {

TEST(ProfileEncoding, IsDetectedFromTheBytes) {
  EXPECT_EQ(DetectProfileEncoding(AsBytes("\xFF\xFE[")), ProfileEncoding::Utf16LE);
  EXPECT_EQ(DetectProfileEncoding(AsBytes(std::string("\xFE\xFF\0[", 4))), ProfileEncoding::Utf16BE);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("\xEF\xBB\xBF[")), ProfileEncoding::Utf8Bom);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("[M]\r\nk=\xC3\xA9")), ProfileEncoding::Utf8);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("[M]\r\nk=\xE9")), ProfileEncoding::Ansi);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("[M]\r\nk=v")), ProfileEncoding::Ansi);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("")), ProfileEncoding::Ansi);
  // Overlong forms and encoded surrogates are not valid UTF-8.
  EXPECT_EQ(DetectProfileEncoding(AsBytes("k=\xC0\xAF")), ProfileEncoding::Ansi);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("k=\xED\xA0\x80")), ProfileEncoding::Ansi);
  EXPECT_EQ(DetectProfileEncoding(AsBytes("k=\xF0\x9F\x98\x80")), ProfileEncoding::Utf8);
}

TEST(ProfileEncoding, SurrogatePairsOfUtf8Survive) {
  const ProfileFile profile = ProfileFile::Parse(AsBytes("[M]\nk=\xF0\x9F\x98\x80\n"));
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"\U0001F600");
}

TEST(ProfileEncoding, AnsiUsesWindows1252) {
  // The five bytes 1252 leaves undefined come through as the C1 controls, as MultiByteToWideChar gives them.
  const ProfileFile profile = ProfileFile::Parse(AsBytes("[M]\nk=\x80\x81\x8D\x9F\xA0\xFF\n"));
  EXPECT_EQ(profile.ReadString(u"M", u"k"), u"\u20ac\u0081\u008d\u0178\u00a0\u00ff");
}

}  // namespace
