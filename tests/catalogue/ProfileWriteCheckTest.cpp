// The writer's guard, through the writer: an entry that would break the file, change how another
// entry reads or not read back is refused with the reason, and the file stays as it was.
#include <gtest/gtest.h>

#include "base/PlatformError.h"
#include "catalogue/ProfileWriter.h"
#include "tests/catalogue/CatalogueTestSupport.h"

namespace {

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
      {"BracketInSection", catalogue, u"PAN]0", u"MOD", u"x",
       u"a section name cannot hold ']', a line break or a NUL character"},
      {"BreakInSection", catalogue, u"PAN\n0", u"MOD", u"x",
       u"a section name cannot hold ']', a line break or a NUL character"},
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
      ADD_FAILURE() << "written: " << EscapedBytes(ReadBytes(path));
    } catch (const PlatformError& e) {
      EXPECT_EQ(Printable(e.Message()), Printable(u"Unable to write to " + path + u": " + c.why));
    }
    EXPECT_EQ(EscapedBytes(ReadBytes(path)), EscapedBytes(c.file));
    EXPECT_EQ(dir.EntryCount(), 1u);
  }
}

}  // namespace
