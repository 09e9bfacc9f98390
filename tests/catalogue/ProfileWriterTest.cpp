// The writer: WritePrivateProfileStringW's rules, every other line byte for byte, the file's
// encoding kept, and never a half-written file.
#include <gtest/gtest.h>

#include <span>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfileFile.h"
#include "catalogue/ProfileWriter.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/catalogue/ProfileCases.h"

namespace {

#ifdef _WIN32
constexpr bool kIsWindows = true;
#else
constexpr bool kIsWindows = false;
#endif

class ProfileWriteRule : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteRule, WritesAsWindowsDoes) {
  const WriteCase& c = GetParam();
  TempFolder dir;
  const std::u16string path = dir.File(u"w.ini");
  if (c.file) WriteBytes(path, *c.file);
  WriteProfileEntry(path, c.section, c.key, c.value);
  const std::string after = ReadBytes(path);
  EXPECT_EQ(EscapedBytes(after), EscapedBytes(c.expected));
  // Read back, the value is there (values that a read changes aside).
  const ProfileFile profile = LoadProfile(path);
  if (c.value.find(u'\u043b') == std::u16string::npos || profile.Encoding() != ProfileEncoding::Ansi) {
    std::u16string trimmed = c.value;
    while (!trimmed.empty() && trimmed.front() == u' ') trimmed.erase(0, 1);
    while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
    EXPECT_EQ(Printable(profile.ReadString(c.section, c.key)), Printable(trimmed));
  }
  // Nothing but the file is left in the folder (the temporary was renamed).
  EXPECT_EQ(dir.EntryCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileWriteRule, testing::ValuesIn(WriteCases()),
                         [](const testing::TestParamInfo<WriteCase>& row) { return std::string(row.param.name); });

TEST(ProfileWrite, SuccessiveWritesBuildACatalogue) {
  TempFolder dir;
  const std::u16string path = dir.File(u"Panel.ini");
  WriteProfileEntry(path, u"MODEL", u"SYS0", u"Alpha");
  WriteProfileEntry(path, u"PAN0", u"MOD", u"Alpha");
  WriteProfileEntry(path, u"MODEL", u"SYS1", u"Beta");
  WriteProfileEntry(path, u"PAN0", u"FIRM0", u"1.0");
  WriteProfileEntry(path, u"model", u"sys0", u"Gamma");
  EXPECT_EQ(ReadBytes(path), "[MODEL]\r\nSYS0=Gamma\r\nSYS1=Beta\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\n");
}

TEST(ProfileWrite, MissingFolderIsRefused) {
  TempFolder dir;
  const std::u16string path =
      dir.File(u"no-such-folder") + static_cast<char16_t>(std::filesystem::path::preferred_separator) + u"w.ini";
  try {
    WriteProfileEntry(path, u"A", u"k", u"v");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    // The system's own words for a missing folder follow.
    EXPECT_TRUE(e.Message().starts_with(u"Unable to write to " + path + u": ")) << ToUtf8(e.Message());
    EXPECT_GT(e.Message().size(), path.size() + 21) << ToUtf8(e.Message());
  }
}

TEST(ProfileWrite, FolderOfThatNameIsRefused) {
  TempFolder dir;
  const std::u16string path = dir.File(u"w.ini");
  std::filesystem::create_directory(ToPath(path));
  try {
    WriteProfileEntry(path, u"A", u"k", u"v");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Message(), u"Unable to write to " + path + u": it is a folder, not a file");
  }
  EXPECT_TRUE(std::filesystem::is_directory(ToPath(path)));
}

// Read-only for the writer (the read-only attribute on Windows; no write permission for an
// ordinary user on POSIX, where root may write anyway).
TEST(ProfileWrite, ReadOnlyFileIsRefusedAndKept) {
  TempFolder dir;
  const std::u16string path = dir.File(u"w.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  std::filesystem::permissions(
      ToPath(path),
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  EXPECT_EQ(AsOrdinaryUser([&] {
              try {
                WriteProfileEntry(path, u"A", u"k", u"2");
                return 1;  // no error
              } catch (const PlatformError& e) {
                // The reason, and what to do: the read-only attribute on Windows, permission elsewhere.
                const std::u16string fix =
                    kIsWindows ? u"clear its read-only attribute" : u"ask the owner for write access";
                return e.Message().starts_with(u"Unable to write to " + path + u": ") &&
                               e.Message().find(fix) != std::u16string::npos
                           ? 0
                           : 2;
              }
            }),
            0);
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\n");
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ProfileWrite, UpdateIsPureOnBytes) {
  const std::string before = "[A]\r\nk=1\r\n";
  const auto out = UpdateProfileBytes(AsBytes(before), u"A", u"k", u"2");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), "[A]\r\nk=2\r\n");
}

TEST(ProfileWrite, Utf16OddLastByteStaysLast) {
  std::string before = Utf16LEFile(u"[A]\r\nk=1") + "\x41";
  const auto out = UpdateProfileBytes(AsBytes(before), u"B", u"j", u"2");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()),
            Utf16LEFile(u"[A]\r\nk=1\r\n[B]\r\nj=2\r\n") + "\x41");
}

}  // namespace
