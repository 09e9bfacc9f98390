// The portable reader against version.dll, on images written to disk. Meaningful in the Windows
// build (under wine here); elsewhere both providers are the same object and the test is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <variant>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "testing/PeImageBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/versioninfo/VersionTestSupport.h"
#include "versioninfo/PlatformVersionSource.h"
#include "versioninfo/VersionReading.h"

namespace {

// What one source answered about one file. strings holds twelve entries after a successful read
// and stays empty when GetEXEVersionData throws, so a throw cannot look like a record of twelve
// empty strings.
struct Outcome {
  bool threw = false;
  std::vector<std::u16string> strings;
  std::u16string version;
  bool hasBlock = false;
};

Outcome Read(VersionSource& source, const std::u16string& file) {
  Outcome out;
  // False both for a file without a version and for one that cannot be read. The later fields tell
  // these apart: the first gives twelve empty strings, the second throws.
  out.hasBlock = std::holds_alternative<VersionBlock>(source.ReadVersionBlock(file));
  // A block without a usable translation throws too, so threw and hasBlock can both be true. An
  // exception of another type is not caught here and fails the test.
  try {
    const TEXEVersionData d = GetEXEVersionData(source, file);
    out.strings = {d.CompanyName,    d.FileDescription, d.FileVersion,      d.InternalName,
                   d.LegalCopyright, d.LegalTrademarks, d.OriginalFileName, d.ProductName,
                   d.ProductVersion, d.Comments,        d.PrivateBuild,     d.SpecialBuild};
  } catch (const PlatformError&) {
    out.threw = true;
  }
  // This needs no try: FileVersion answers with empty text where GetEXEVersionData throws.
  out.version = FileVersion(source, file, u'v');
  return out;
}

struct AgreementCase {
  const char* name;
  std::function<Bytes()> make;
};

VersionNode Standard() {
  return MakeVersionInfo({10, 20, 30, 40},
                         {{u"040904E4",
                           {{u"CompanyName", u"Acme Corp"},
                            {u"FileDescription", u"Panel tool"},
                            {u"FileVersion", u"2.1.05.7"},
                            {u"LegalTrademarks", u"TM"}}}},
                         {{{0x0409, 0x04E4}}});
}

Bytes Image(const VersionNode& root, bool plus = false) {
  return BuildPeImageWithVersion(SerializeVersionNode(root), {plus}).bytes;
}

TEST(PlatformAgreement, PortableReaderAnswersAsVersionDll) {
  if (&PlatformVersionSource() == &PortableVersionSource()) GTEST_SKIP() << "no version.dll in this build";
  const AgreementCase cases[] = {
      {"PE32", [] { return Image(Standard()); }},
      {"PE32+", [] { return Image(Standard(), true); }},
      {"no translation",
       [] {
         return Image(MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"A"}}}}, std::nullopt));
       }},
      {"translation without entries",
       [] {
         // An empty vector keeps the Translation value but gives it no entries, while the nullopt
         // of the case before leaves the table out.
         return Image(MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"A"}}}},
                                      std::vector<std::pair<uint16_t, uint16_t>>{}));
       }},
      {"two translations",
       [] {
         // The first translation, 040C with 04B0, names the second table. A reader that simply
         // took the first table would answer A instead of B.
         return Image(MakeVersionInfo(
             {1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"A"}}}, {u"040C04B0", {{u"CompanyName", u"B"}}}},
             {{{0x040C, 0x04B0}, {0x0409, 0x04E4}}}));
       }},
      {"lower-case table key",
       [] {
         return Image(MakeVersionInfo({1, 0, 0, 0}, {{u"040904e4", {{u"CompanyName", u"A"}}}}, {{{0x0409, 0x04E4}}}));
       }},
      {"no table for the translation",
       [] {
         // The translation asks for table 040904B0 and only 040904E4 exists, which gives empty
         // strings and no throw.
         return Image(MakeVersionInfo({1, 0, 0, 0}, {{u"040904E4", {{u"CompanyName", u"A"}}}}, {{{0x0409, 0x04B0}}}));
       }},
      {"child of wLength 0",
       [] {
         VersionNode root = Standard();
         // The indexes lead through StringFileInfo and its table to FileDescription. The scan of
         // the table stops there, so FileVersion and LegalTrademarks behind it are not found.
         root.children[0].children[0].children[1].length = 0;
         return Image(root);
       }},
      {"root wLength too small",
       [] {
         VersionNode root = Standard();
         // StringFileInfo starts at byte 92, so a root of 100 bytes ends inside it and VarFileInfo
         // lies outside.
         root.length = 100;
         return Image(root);
       }},
      {"version under id 2",
       [] {
         return BuildPeImage({{kRtVersion, uint16_t{2}, 0x0409, SerializeVersionNode(Standard())}}).bytes;
       }},
      {"version under a name",
       [] {
         return BuildPeImage({{kRtVersion, u"VS_VERSION_INFO", 0x0409, SerializeVersionNode(Standard())}}).bytes;
       }},
      {"no resources", [] { return BuildPeImage({}).bytes; }},
      {"text file", [] { return AsBytes(u"just text"); }},
      {"MZ only",
       [] {
         return Bytes{std::byte{'M'}, std::byte{'Z'}};
       }},
      {"cut inside the resources",
       [] {
         Bytes bytes = Image(Standard());
         bytes.resize(bytes.size() - 0x100);
         return bytes;
       }},
  };
  const TempFolder temp("versioninfo-agreement");
  const auto& folder = temp.Path();
  int index = 0;
  for (const AgreementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case its own file, case0.exe, case1.exe and so on, so no case meets a
    // file that another one wrote.
    const auto path = folder / ("case" + std::to_string(index++) + ".exe");
    WriteFile(path, c.make());
    const Outcome platform = Read(PlatformVersionSource(), path.u16string());
    const Outcome portable = Read(PortableVersionSource(), path.u16string());
    EXPECT_EQ(portable.hasBlock, platform.hasBlock);
    EXPECT_EQ(portable.threw, platform.threw);
    EXPECT_EQ(portable.strings, platform.strings);
    EXPECT_EQ(ToUtf8(portable.version), ToUtf8(platform.version));
  }
}

}  // namespace
