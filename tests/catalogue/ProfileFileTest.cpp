// Our reader loads a file in one go and parses it lazily (headers as far as a read needs, a
// section's lines as far as the key). These tests hold it against a plain, eager reading of the
// same rules on many random files, in random orders of reads, and check that the views it hands
// out stay valid; then the whole walk of Sections() and the loading of files.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <span>

#include "base/PlatformError.h"
#include "catalogue/ProfileFile.h"
#include "tests/catalogue/CatalogueTestSupport.h"

using namespace std::string_literals;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string Trim(std::string s, bool (*strip)(char)) {
  while (!s.empty() && strip(s.front())) s.erase(0, 1);
  while (!s.empty() && strip(s.back())) s.pop_back();
  return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The rules of ProfileLines.cpp, read line by line from the top for every read (ASCII files).
std::string ReferenceRead(const std::string& file, std::string section, std::string key) {
  section = Trim(section, [](char c) { return c == ' '; });
  key = Trim(key, [](char c) { return c == ' '; });
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < file.size(); ++i) {
    const char c = file[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  bool inside = false;
  for (std::string l : lines) {
    l = l.substr(0, l.find('\0'));
    size_t i = 0;
    while (i < l.size() && IsBlank(l[i])) ++i;
    if (i == l.size()) continue;
    if (l[i] == '[') {
      if (inside) return "";  // only the first section of the name is searched
      const size_t close = l.find(']', i + 1);
      const std::string name =
          Trim(l.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1), IsBlank);
      inside = EqualNoCase(name, section);
      continue;
    }
    if (l[i] == ';' || !inside) continue;
    const size_t eq = l.find('=', i);
    const std::string k = Trim(l.substr(i, eq == std::string::npos ? std::string::npos : eq - i), IsBlank);
    if (!EqualNoCase(k, key)) continue;
    if (eq == std::string::npos) return "";
    std::string v = Trim(l.substr(eq + 1), IsBlank);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return v.substr(0, kProfileMaxValue);
  }
  return "";
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string Numbered(std::u16string prefix, int n) {
  const std::string digits = std::to_string(n);
  prefix.append(digits.begin(), digits.end());
  return prefix;
}

TEST(ProfileLazyParse, AgreesWithAPlainReadingOnRandomFiles) {
#ifdef _WIN32
  constexpr int kFiles = 1500;  // the Windows build runs emulated on some machines
#else
  constexpr int kFiles = 20000;
#endif
  const std::string alphabet = "[[]]==;  \t\v\r\n\n\0aAbB\"'"s;
  const std::vector<std::string> names = {"", "a", "A", "b", "ab", "aB", " a", "a ", "\ta"};
  std::mt19937 random(20240601);
  for (int f = 0; f < kFiles; ++f) {
    std::string file(random() % 120, ' ');
    for (char& c : file) c = alphabet[random() % alphabet.size()];
    const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
    // One object answers all reads, in a random order: laziness must not change an answer.
    for (int q = 0; q < 12; ++q) {
      const std::string& section = names[random() % names.size()];
      const std::string& key = names[random() % names.size()];
      ASSERT_EQ(Printable(profile.ReadString(Wide(section), Wide(key))),
                Printable(Wide(ReferenceRead(file, section, key))))
          << "file #" << f << " [" << Printable(Wide(file)) << "] section '" << section << "' key '" << key << "'";
    }
  }
}

TEST(ProfileLazyParse, ViewsStayValidAsParsingGoesOnAndAfterAMove) {
  std::string file;
  for (int s = 0; s < 40; ++s) {
    file.append("[S").append(std::to_string(s)).append("]\r\n");
    for (int k = 0; k < 40; ++k) {
      file.append("K").append(std::to_string(k)).append("=value ").append(std::to_string(s * 100 + k)).append("\r\n");
    }
  }
  ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  std::vector<std::u16string_view> views;
  std::vector<std::u16string> copies;
  // Last section first, then the rest backwards: every read parses more.
  for (int s = 39; s >= 0; --s) {
    for (int k = 39; k >= 0; k -= 3) {
      const auto v = profile.ReadView(Numbered(u"S", s), Numbered(u"K", k));
      views.push_back(v);
      copies.emplace_back(v);
    }
  }
  const ProfileFile moved = std::move(profile);
  EXPECT_EQ(moved.ReadString(u"S0", u"K0"), u"value 0");
  EXPECT_EQ(profile.ReadString(u"S0", u"K0"), u"");  // NOLINT(bugprone-use-after-move): documented as empty
  EXPECT_TRUE(profile.Sections().empty());
  for (size_t i = 0; i < views.size(); ++i) ASSERT_EQ(views[i], copies[i]);
  EXPECT_EQ(copies.front(), u"value 3939");
}

TEST(ProfileLazyParse, SectionsAfterSomeReadsListsEverything) {
  const std::string file = "k=0\r\n[A]\r\na=1\r\nb=2\r\n[B]\r\nc=3\r\n[A]\r\nd=4\r\n";
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"A", u"a"), u"1");
  const auto sections = profile.Sections();
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].entries.size(), 2u);
  EXPECT_EQ(sections[2].entries[0].value, u"4");
  EXPECT_EQ(profile.ReadString(u"B", u"c"), u"3");
  EXPECT_EQ(profile.ReadString(u"A", u"d"), u"");
}

TEST(ProfileLazyParse, EncodingIsSettledOnlyByNonAsciiText) {
  // An ANSI byte far behind the sections read: the ASCII sections read the same either way.
  const std::string file = "[A]\r\nk=v\r\n[B]\r\nk=caf\xE9\r\n";
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"A", u"k"), u"v");
  EXPECT_EQ(profile.ReadString(u"B", u"k"), u"caf\u00e9");
  EXPECT_EQ(profile.Encoding(), ProfileEncoding::Ansi);
  const ProfileFile utf8 = ProfileFile::Parse(AsBytes("[A]\r\nk=v\r\n[B]\r\nk=caf\xC3\xA9\r\n"));
  EXPECT_EQ(utf8.Encoding(), ProfileEncoding::Utf8);
  EXPECT_EQ(utf8.ReadString(u"B", u"k"), u"caf\u00e9");
}

TEST(ProfileLazyParse, BracketsInsideValuesAreNoHeaders) {
  const std::string file = "[A]\r\nk=[B]\r\nx [B]\r\n\0[B]\r\n  \t[C] \r\nj=1\r\n"s;
  const ProfileFile profile = ProfileFile::Parse(AsBytes(file));
  EXPECT_EQ(profile.ReadString(u"A", u"k"), u"[B]");
  EXPECT_EQ(profile.ReadString(u"B", u"k"), u"");
  EXPECT_EQ(profile.ReadString(u"C", u"j"), u"1");
  EXPECT_EQ(profile.Sections().size(), 2u);
}

TEST(ProfileSections, KeepFileOrderAndDuplicates) {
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

// Sections passed over keep their name and line, and the lines after them are still counted.
TEST(ProfileSections, OnlyTheSectionsAskedForKeepTheirEntries) {
  const std::string file = "[BULK]\r\na=1\r\n\r\nb=2\r\n[M]\r\nk=v\r\n[bulk]\r\nc=3\r\n[M]\r\nj=w\r\n";
  const auto sections =
      ProfileFile::Parse(AsBytes(file)).Sections([](std::u16string_view name) { return name == u"M"; });
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[0].name, u"BULK");
  EXPECT_EQ(sections[0].line, 1u);
  EXPECT_TRUE(sections[0].entries.empty());
  ASSERT_EQ(sections[1].entries.size(), 1u);
  EXPECT_EQ(sections[1].entries[0].line, 6u);
  EXPECT_EQ(sections[2].line, 7u);
  EXPECT_TRUE(sections[2].entries.empty());
  ASSERT_EQ(sections[3].entries.size(), 1u);
  EXPECT_EQ(sections[3].entries[0].value, u"w");
  EXPECT_EQ(sections[3].entries[0].line, 10u);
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
  EXPECT_THROW(LoadProfile(dir.File(u"p.ini")), PlatformError);
  EXPECT_FALSE(ProfileFileExists(dir.File(u"p.ini")));
}

}  // namespace
