// Windows build only: the shared table of tricky profile files read through our reader and
// through GetPrivateProfileStringW (full path, 2048 buffer), and written through our writer and
// through WritePrivateProfileStringW on copies of the same file, compared byte for byte.
//
// Where wine and documented Windows behaviour differ (docs/platform.md) the row carries a note:
// our reader must still give the Windows answer, the comparison with wine is skipped, and the
// test checks that wine still differs (so a note that has become untrue fails and gets removed).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "base/Text.h"
#include "base/TextWin32.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileWriter.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/catalogue/ProfileCases.h"

namespace {

std::u16string ReadThroughWindows(const std::u16string& path, const std::u16string& section,
                                  const std::u16string& key) {
  wchar_t buffer[2048];
  const DWORD n =
      GetPrivateProfileStringW(ToWide(section).c_str(), ToWide(key).c_str(), L"", buffer, 2048, ToWide(path).c_str());
  return FromWide(std::wstring_view(buffer, n));
}

// One folder for the whole table; each row gets files of its own name (wine caches profiles by
// name and time stamp).
TempFolder& Folder() {
  static TempFolder folder;
  return folder;
}

class WineCompatRead : public testing::TestWithParam<ReadCase> {};

TEST_P(WineCompatRead, SameAsGetPrivateProfileStringW) {
  const ReadCase& c = GetParam();
  const std::u16string path = Folder().File(u"read-" + FromUtf8(c.name) + u".ini");
  WriteBytes(path, c.file);
  const std::u16string ours = LoadProfile(path).ReadString(c.section, c.key);
  EXPECT_EQ(Printable(ours), Printable(c.expected)) << "our reader";
  const std::u16string theirs = ReadThroughWindows(path, c.section, c.key);
  if (c.wineDiffers == nullptr) {
    EXPECT_EQ(Printable(theirs), Printable(ours)) << "GetPrivateProfileStringW";
  } else {
    std::printf("[ wine differs ] %s: %s (wine: \"%s\", ours: \"%s\")\n", c.name, c.wineDiffers,
                Printable(theirs.substr(0, 40)).c_str(), Printable(ours.substr(0, 40)).c_str());
    EXPECT_NE(Printable(theirs), Printable(ours)) << "wine now agrees; remove the note: " << c.wineDiffers;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WineCompatRead, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

class WineCompatWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(WineCompatWrite, SameBytesAsWritePrivateProfileStringW) {
  const WriteCase& c = GetParam();
  const std::u16string ours = Folder().File(u"ours-" + FromUtf8(c.name) + u".ini");
  const std::u16string theirs = Folder().File(u"theirs-" + FromUtf8(c.name) + u".ini");
  if (c.file) {
    WriteBytes(ours, *c.file);
    WriteBytes(theirs, *c.file);
  }
  WriteProfileEntry(ours, c.section, c.key, c.value);
  ASSERT_TRUE(WritePrivateProfileStringW(ToWide(c.section).c_str(), ToWide(c.key).c_str(), ToWide(c.value).c_str(),
                                         ToWide(theirs).c_str()));
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ToWide(theirs).c_str());  // flush wine's cache
  const std::string ourBytes = ReadBytes(ours);
  const std::string theirBytes = ReadBytes(theirs);
  EXPECT_EQ(EscapedBytes(ourBytes), EscapedBytes(c.expected)) << "our writer";
  if (c.wineDiffers == nullptr) {
    EXPECT_EQ(EscapedBytes(theirBytes), EscapedBytes(ourBytes)) << "WritePrivateProfileStringW";
  } else {
    std::printf("[ wine differs ] %s: %s (wine wrote \"%s\")\n", c.name, c.wineDiffers,
                EscapedBytes(theirBytes).c_str());
    EXPECT_NE(EscapedBytes(theirBytes), EscapedBytes(ourBytes))
        << "wine now agrees; remove the note: " << c.wineDiffers;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WineCompatWrite, testing::ValuesIn(WriteCases()),
                         [](const testing::TestParamInfo<WriteCase>& row) { return std::string(row.param.name); });

}  // namespace
