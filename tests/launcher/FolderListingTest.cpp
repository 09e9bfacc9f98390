/*
 * Tests how the launcher finds program files, from the pure rules up to real folders. The name
 * filter and the sort run first on entries built in memory, then the platform and portable
 * listings run on files created in a temporary folder. The last tests put a scripted listing
 * behind ListingCache to see which requests reach it and what happens after a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "launcher/ListingCache.h"
#include "launcher/PlatformFolderListing.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramNames.h"
#include "tests/support/TempFolder.h"
#ifdef _WIN32
#include <windows.h>

#endif

namespace fs = std::filesystem;

namespace {

std::vector<std::u16string> U(const std::vector<std::string>& texts) {
  std::vector<std::u16string> out;
  for (const auto& text : texts) out.push_back(FromUtf8(text));
  return out;
}

TEST(IsProgramName, LongNameMustEndInExe) {
  struct Case {
    const char* name;
    bool program;
  };
  const Case cases[] = {
      {"cfg.exe", true},   {"CFG.EXE", true},   {"Cfg.Exe", true},   {".exe", true},     {"a b.exe", true},
      {"cfg.exe1", false}, {"cfg.exec", false}, {"cfg.ex", false},   {"exe", false},     {"cfg.exe.txt", false},
      {"cfgexe", false},   {"", false},         {"cfg.exe ", false}, {"cfg.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProgramName(FromUtf8(c.name)), c.program) << c.name;
}

// The flags of an entry stand for folder, hidden and system, in that order. One flag is enough to
// drop a name that ends in .exe, and the input is unsorted so that the order of the result is
// tested too.
TEST(SelectProgramNames, LeavesOutFoldersHiddenAndSystemFiles) {
  std::vector<FolderEntry> entries{
      {u"b.exe", false, false, false},     {u"dir.exe", true, false, false}, {u"hidden.exe", false, true, false},
      {u"system.exe", false, false, true}, {u"a.exe", false, false, false},  {u"readme.txt", false, false, false},
  };
  EXPECT_EQ(SelectProgramNames(entries), U({"a.exe", "b.exe"}));
}

TEST(SelectProgramNames, SortsOrdinallyWithoutCase) {
  std::vector<FolderEntry> entries;
  for (const char* name : {"_under.exe", "zeta.exe", "[x].exe", "ab.exe", "a-b.exe", "Beta.exe", "9.exe", "a b.exe",
                           "10.exe", "alpha.exe"}) {
    entries.push_back({FromUtf8(name), false, false, false});
  }
  // Upper-cased code units: digits, then ' ' < '-' < letters, then '[' and '_' after 'Z'.
  EXPECT_EQ(SelectProgramNames(entries), U({"10.exe", "9.exe", "a b.exe", "a-b.exe", "ab.exe", "alpha.exe", "Beta.exe",
                                            "zeta.exe", "[x].exe", "_under.exe"}));
}

// The last pair tells folding from a plain comparison: Zhe is U+0436 in lower case and would sort
// after Ya, U+042F, but upper-cased it is U+0416 and comes first. The pair U+00FF and U+0178
// becomes the same letter, so the next character, a or b, decides.
TEST(SelectProgramNames, FoldsLettersBeyondAsciiAsWindowsDoes) {
  std::vector<FolderEntry> entries;
  for (const char* name : {"\u0178b.exe", "\u00FFa.exe", "\u00E9z.exe", "Ea.exe", "\u03C9a.exe", "\u0391b.exe",
                           "\u0436a.exe", "\u042Fb.exe"}) {
    entries.push_back({FromUtf8(name), false, false, false});
  }
  // Upper-cased: E (U+0045), E acute (U+00C9), Y diaeresis (U+0178) twice, Alpha, Omega, Zhe, Ya.
  EXPECT_EQ(SelectProgramNames(entries), U({"Ea.exe", "\u00E9z.exe", "\u00FFa.exe", "\u0178b.exe", "\u0391b.exe",
                                            "\u03C9a.exe", "\u0436a.exe", "\u042Fb.exe"}));
}

// Both input orders are tried because a sort that broke ties by the exact spelling would still
// pass one of them. The sort has to be stable.
TEST(SelectProgramNames, NamesEqualWithoutCaseKeepTheirOrder) {
  EXPECT_EQ(SelectProgramNames({{u"CFG.exe"}, {u"b.exe"}, {u"cfg.EXE"}}), U({"b.exe", "CFG.exe", "cfg.EXE"}));
  EXPECT_EQ(SelectProgramNames({{u"cfg.EXE"}, {u"b.exe"}, {u"CFG.exe"}}), U({"b.exe", "cfg.EXE", "CFG.exe"}));
}

void Touch(const TempFolder& folder, const std::string& name) { std::ofstream(folder.Path() / name) << "x"; }

// Hiding differs by platform: Windows marks the file with an attribute, elsewhere a leading dot in
// the name does it. Callers pass both names and one is used, so neither may appear in the expected
// list.
void MakeHidden(const TempFolder& folder, const std::string& visibleName, const std::string& hiddenName) {
#ifdef _WIN32
  (void)hiddenName;
  Touch(folder, visibleName);
  SetFileAttributesW((folder.Path() / visibleName).wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
#else
  (void)visibleName;
  Touch(folder, hiddenName);
#endif
}

TEST(FolderListing, ListsProgramsSortedAndMakesFolderCurrent) {
  TempFolder folder;
  for (const char* name : {"zeta.exe", "Alpha.EXE", "beta.exe", "x.exe1", "y.exec", "readme.txt"}) {
    Touch(folder, name);
  }
  // A folder may carry a program's name, so the listing has to look at the kind of entry as well
  // as the ending.
  fs::create_directories(folder.Path() / "dir.exe");
  MakeHidden(folder, "secret.exe", ".secret.exe");

  const auto names = PlatformFolderListing().ListExecutables(FromPath(folder.Path()));
  EXPECT_EQ(names, U({"Alpha.EXE", "beta.exe", "zeta.exe"}));
  // Listing also changes the current folder, which belongs to the whole process and not to the
  // listing object. fs::equivalent compares the folders themselves, so two spellings of one path
  // still agree.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), folder.Path()));
}

TEST(FolderListing, EmptyFolderGivesNoNames) {
  TempFolder folder;
  EXPECT_TRUE(PlatformFolderListing().ListExecutables(FromPath(folder.Path())).empty());
}

// Failure is an exception and not an empty result, which keeps it distinct from a folder without
// programs. A path to an existing file fails like a missing one.
TEST(FolderListing, MissingFolderOrFileIsAFailure) {
  TempFolder folder;
  Touch(folder, "file.exe");
  PlatformFolderListing listing;
  EXPECT_THROW(listing.ListExecutables((folder.Path() / "missing").u16string()), PlatformError);
  EXPECT_THROW(listing.ListExecutables((folder.Path() / "file.exe").u16string()), PlatformError);
}

TEST(FolderListing, PortableListingAgreesInEveryBuild) {
  TempFolder folder;
  for (const char* name : {"b.exe", "A.exe", "c.txt"}) Touch(folder, name);
  EXPECT_EQ(PortableFolderListing().ListExecutables(FromPath(folder.Path())), U({"A.exe", "b.exe"}));
}

class ScriptedListing : public FolderListing {
 public:
  std::vector<std::u16string> ListExecutables(const std::u16string& folder) override {
    // Recorded before the possible throw, so a failed call counts too; the first success after one
    // failure is number 2.
    calls.push_back(folder);
    if (failNext) {
      // Cleared before throwing, so one failure is followed by normal answers.
      failNext = false;
      throw PlatformError(folder + u": not found");
    }
    return {folder + u"-" + FromUtf8(std::to_string(calls.size()))};
  }
  std::vector<std::u16string> calls;
  bool failNext = false;
};

TEST(ListingCache, ListsEachFolderOnce) {
  ScriptedListing inner;
  ListingCache cache(inner);
  EXPECT_EQ(cache.ListExecutables(u"A"), U({"A-1"}));
  EXPECT_EQ(cache.ListExecutables(u"B"), U({"B-2"}));
  EXPECT_EQ(cache.ListExecutables(u"A"), U({"A-1"}));
  EXPECT_EQ(inner.calls, U({"A", "B"}));
}

// The retry gives "A-2", which shows that it reached the inner listing. The third request gives
// "A-2" again, so the success was kept.
TEST(ListingCache, FailureIsNotKept) {
  ScriptedListing inner;
  inner.failNext = true;
  ListingCache cache(inner);
  EXPECT_THROW(cache.ListExecutables(u"A"), PlatformError);
  EXPECT_EQ(cache.ListExecutables(u"A"), U({"A-2"}));
  EXPECT_EQ(cache.ListExecutables(u"A"), U({"A-2"}));
}

}  // namespace
