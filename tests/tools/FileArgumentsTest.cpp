#include "tools/common/FileArguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/PlatformError.h"
#include "tests/support/TempFolder.h"

namespace {

using Names = std::vector<std::u16string>;

// Written in an order no listing sorts into, some names in capitals.
class Incoming : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"c.EXE", "notes.txt", "b.exe", "x.exe1", "A.exe", "TLD76.exe", "tld77.exe"}) {
      std::ofstream(folder_.Path() / name) << name;
    }
    std::filesystem::create_directory(folder_.Path() / "sub.exe");
  }
  std::u16string In(const std::u16string& name) const { return folder_.File(name); }
  Names InAll(const Names& names) const {
    Names paths;
    for (const auto& name : names) paths.push_back(In(name));
    return paths;
  }

  TempFolder folder_{"file-arguments"};
};

// Each name keeps the folder as written before it, in the launcher's order (case does not count).
TEST_F(Incoming, APatternGivesItsFilesInTheLaunchersOrder) {
  EXPECT_EQ(ExpandFilePattern(In(u"*.exe"), false), InAll({u"A.exe", u"b.exe", u"c.EXE", u"TLD76.exe", u"tld77.exe"}));
  EXPECT_EQ(ExpandFilePattern(In(u"*"), false),
            InAll({u"A.exe", u"b.exe", u"c.EXE", u"notes.txt", u"TLD76.exe", u"tld77.exe", u"x.exe1"}));
  EXPECT_EQ(ExpandFilePattern(In(u"tld?6.EXE"), false), InAll({u"TLD76.exe"}));
  EXPECT_EQ(ExpandFilePattern(In(u"*"), true), InAll({u"A.exe", u"b.exe", u"c.EXE", u"TLD76.exe", u"tld77.exe"}));
}

TEST_F(Incoming, APatternThatMatchesNothingGivesNothing) {
  EXPECT_EQ(ExpandFilePattern(In(u"zz*.exe"), false), Names{});
  EXPECT_EQ(ExpandFilePattern(In(u"*.txt"), true), Names{});
  EXPECT_EQ(ExpandFilePattern(In(u"missing/*.exe"), false), Names{});
}

TEST_F(Incoming, AFolderGivesItsProgramsAsTheLauncherListsThem) {
  EXPECT_TRUE(IsFolder(folder_.Path().u16string()));
  EXPECT_FALSE(IsFolder(In(u"A.exe")));
  // With or without its separator, the folder is written once before each name.
  const Names programs = InAll({u"A.exe", u"b.exe", u"c.EXE", u"TLD76.exe", u"tld77.exe"});
  EXPECT_EQ(FolderPrograms(folder_.WithSeparator()), programs);
  std::u16string bare = folder_.WithSeparator();
  bare.pop_back();
  EXPECT_EQ(FolderPrograms(bare), programs);
  EXPECT_THROW(FolderPrograms(In(u"missing")), PlatformError);
}

TEST_F(Incoming, OneProgramOrWhyNot) {
  std::u16string program;
  EXPECT_EQ(OneProgramOf(In(u"TLD76*"), "hint", program), "");
  EXPECT_EQ(program, In(u"TLD76.exe"));
  const std::string several = OneProgramOf(In(u"TLD*.exe"), "one at a time", program);
  EXPECT_NE(several.find("matches 2 programs"), std::string::npos) << several;
  EXPECT_NE(several.find("TLD76.exe"), std::string::npos) << several;
  EXPECT_NE(several.find("tld77.exe"), std::string::npos) << several;
  EXPECT_TRUE(several.ends_with("\none at a time")) << several;
  EXPECT_TRUE(OneProgramOf(In(u"*.txt"), "hint", program).starts_with("no program matches "));
}

#ifndef _WIN32
// Outside Windows the shell has expanded what it could: a name with a wildcard that exists is a
// name, and only one that names nothing is a pattern.
TEST_F(Incoming, AnExistingNameWithAWildcardIsNoPatternOutsideWindows) {
  std::ofstream(folder_.Path() / "odd*.exe") << "odd";
  EXPECT_FALSE(IsFilePattern(In(u"odd*.exe")));
  EXPECT_TRUE(IsFilePattern(In(u"od*.exe")));
  EXPECT_FALSE(IsFilePattern(In(u"A.exe")));
}
#else
TEST_F(Incoming, EveryWildcardIsAPatternOnWindows) {
  EXPECT_TRUE(IsFilePattern(In(u"A*.exe")));
  EXPECT_TRUE(IsFilePattern(u"C:\\Incoming\\TLD?.exe"));
  EXPECT_FALSE(IsFilePattern(In(u"A.exe")));
}
#endif

}  // namespace
