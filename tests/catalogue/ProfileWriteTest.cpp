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

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out;
}

class ProfileWriteRule : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteRule, WritesAsWindowsDoes) {
  const WriteCase& c = GetParam();
  TempFolder dir;
  const std::u16string path = dir.File(u"w.ini");
  if (c.file) WriteBytes(path, *c.file);
  WriteProfileEntry(path, c.section, c.key, c.value);
  const std::string after = ReadBytes(path);
  EXPECT_EQ(Escaped(after), Escaped(c.expected));
  // Read back, the value is there (values that a read changes aside).
  const ProfileFile profile = LoadProfile(path);
  if (c.value.find(u'\u043b') == std::u16string::npos || profile.Encoding() != ProfileEncoding::Ansi) {
    std::u16string trimmed = c.value;
    while (!trimmed.empty() && trimmed.front() == u' ') trimmed.erase(0, 1);
    while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
    EXPECT_EQ(Printable(profile.ReadString(c.section, c.key)), Printable(trimmed));
  }
  // Nothing but the file is left in the folder (the temporary was renamed).
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1u);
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
  const std::u16string path = dir.File(u"no-such-folder") + static_cast<char16_t>(std::filesystem::path::preferred_separator) + u"w.ini";
  try {
    WriteProfileEntry(path, u"A", u"k", u"v");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Message(), u"Unable to write to " + path);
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
    EXPECT_EQ(e.Message(), u"Unable to write to " + path);
  }
  EXPECT_TRUE(std::filesystem::is_directory(ToPath(path)));
}

// Read-only for the writer (the read-only attribute on Windows; no write permission for an
// ordinary user on POSIX, where root may write anyway).
TEST(ProfileWrite, ReadOnlyFileIsRefusedAndKept) {
  TempFolder dir;
  const std::u16string path = dir.File(u"w.ini");
  WriteBytes(path, "[A]\r\nk=1\r\n");
  std::filesystem::permissions(ToPath(path),
                               std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(AsOrdinaryUser([&] {
              try {
                WriteProfileEntry(path, u"A", u"k", u"2");
                return 1;  // no error
              } catch (const PlatformError& e) {
                return e.Message() == u"Unable to write to " + path ? 0 : 2;
              }
            }),
            0);
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\n");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1u);
}

// Entries that would break the file, or change how another entry reads, or not read back, are
// refused with the reason, and the file stays as it was, with nothing beside it.
struct Refusal {
  const char* name;
  std::string file;
  std::u16string section;
  std::u16string key;
  std::u16string value;
  std::u16string why;
};

TEST(ProfileWrite, EntriesThatWouldChangeOtherReadsAreRefused) {
  const std::string catalogue = "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\n";
  // ANSI because of "caf\xE9"; "\xC3\xA9" in it reads as two characters there, as one in UTF-8.
  const std::string ansi = "[A]\r\nk=caf\xE9\r\nn=\xC3\xA9t\xC3\xA9\r\n[\xC3\xA9]\r\nx=1\r\n";
  const std::u16string line = u"a value cannot hold a line break or a NUL character";
  const Refusal cases[] = {
      {"InjectedSection", catalogue, u"MODEL", u"SYS1", u"Beta\r\n[PAN0]\r\nMOD=Evil", line},
      {"LineFeed", catalogue, u"MODEL", u"SYS1", u"a\nb", line},
      {"CarriageReturn", catalogue, u"MODEL", u"SYS1", u"a\rb", line},
      {"Nul", catalogue, u"MODEL", u"SYS1", std::u16string(u"a\0b", 3), line},
      {"BracketInSection", catalogue, u"PAN]0", u"MOD", u"x", u"a section name cannot hold ']', a line break or a NUL character"},
      {"BreakInSection", catalogue, u"PAN\n0", u"MOD", u"x", u"a section name cannot hold ']', a line break or a NUL character"},
      {"EqualsInKey", catalogue, u"PAN0", u"MOD=X", u"x", u"a key cannot hold '=', a line break or a NUL character"},
      {"KeyLikeAHeader", catalogue, u"PAN0", u"[PAN1]", u"x", u"a key cannot begin with '[' or ';'"},
      {"KeyLikeAComment", catalogue, u"PAN0", u";MOD", u"x", u"a key cannot begin with '[' or ';'"},
      {"TabAroundKey", catalogue, u"PAN0", u"\tMOD", u"x", u"a section name or key cannot begin or end with a tab"},
      // Replacing the only byte that is not UTF-8 would make the file UTF-8 and change n and [é].
      {"EncodingWouldFlip", ansi, u"A", u"k", u"cafe",
       u"the file would be read as UTF-8 instead of ANSI, and its other entries would read differently; nothing was written"},
      {"AnsiLacksCharacter", "[A]\r\nk=1\r\n", u"A", u"j", u"\u043b",
       u"the file's encoding (ANSI) cannot hold the value; nothing was written"},
      // In ANSI "\u00C3\u00A9" is C3 A9, which would make the whole file read as UTF-8.
      {"AnsiValueThatReadsAsUtf8", "[A]\r\nk=1\r\n", u"A", u"j", u"\u00C3\u00A9",
       u"the file would be read as UTF-8 instead of ANSI, and its other entries would read differently; nothing was written"},
      {"Utf8CannotHoldLoneSurrogate", "[A]\r\nk=caf\xC3\xA9\r\n", u"A", u"j", u"\xD800",
       u"the file's encoding (UTF-8) cannot hold the value; nothing was written"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::u16string path = dir.File(u"w.ini");
    WriteBytes(path, c.file);
    try {
      WriteProfileEntry(path, c.section, c.key, c.value);
      ADD_FAILURE() << "written: " << Escaped(ReadBytes(path));
    } catch (const PlatformError& e) {
      EXPECT_EQ(Printable(e.Message()), Printable(u"Unable to write to " + path + u": " + c.why));
    }
    EXPECT_EQ(Escaped(ReadBytes(path)), Escaped(c.file));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u);
  }
}

TEST(ProfileWrite, UpdateIsPureOnBytes) {
  const std::string before = "[A]\r\nk=1\r\n";
  const auto out = UpdateProfileBytes(std::as_bytes(std::span<const char>(before)), u"A", u"k", u"2");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), "[A]\r\nk=2\r\n");
}

TEST(ProfileWrite, Utf16OddLastByteStaysLast) {
  std::string before = Utf16LEFile(u"[A]\r\nk=1") + "\x41";
  const auto out = UpdateProfileBytes(std::as_bytes(std::span<const char>(before)), u"B", u"j", u"2");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()),
            Utf16LEFile(u"[A]\r\nk=1\r\n[B]\r\nj=2\r\n") + "\x41");
}

}  // namespace
