// TIni on real files in a temporary folder that plays the executable's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "base/PlatformError.h"
#include "catalogue/Ini.h"
#include "tests/catalogue/CatalogueTestSupport.h"

namespace {

using Strings = std::vector<std::u16string>;

// Each test gets its own empty folder, so no catalogue exists until WriteCatalogue is called, and
// a reader made before that reports the missing file. Tests look at host.messages after calling
// the reader, so the host has to be the same object the reader reports to.
class TIniTest : public testing::Test {
 protected:
  std::u16string CataloguePath() const { return exeFolder.File(u"Panel.ini"); }
  void WriteCatalogue(const std::string& text) { WriteBytes(CataloguePath(), text); }
  // The launcher's way: the catalogue beside the executable.
  std::unique_ptr<TIni> Make() { return MakeFor(CataloguePath()); }
  // The name given here is what creation checks and what writes go to. Reads use Panel.ini in the
  // executable's folder whatever the name, so a test can tell the two apart by passing a path
  // elsewhere.
  std::unique_ptr<TIni> MakeFor(const std::u16string& filename) {
    return std::make_unique<TIni>(filename, host, versions);
  }

  // Must stay declared before host: members are initialised in declaration order, and host is
  // built from this folder's path.
  TempFolder exeFolder;
  RecordingHost host{exeFolder.WithSeparator()};
  // Each number packs two 16-bit parts, high then low: 2 and 1, then 0 and 15, which FileVersion
  // shows as "V2.1.0 build 15".
  OneFileVersionInfo versions{u"known.exe", (2u << 16) | 1u, (0u << 16) | 15u};
};

// The gaps are deliberate. SYS numbers jump and run past 99, PAN3 is missing so PAN4 lies behind a
// hole, PAN2 repeats the model of PAN0, and the lists of PAN1 differ in length. Many expectations
// below depend on these details, so a changed line here can alter several tests.
const std::string kCatalogue =
    "[MODEL]\r\n"
    "SYS0=Alpha\r\n"
    "SYS2=Beta\r\n"
    "SYS7=Gamma\r\n"
    "SYS99=Last\r\n"
    "SYS100=Never\r\n"
    "[PAN0]\r\n"
    "MOD=Alpha\r\n"
    "FIRM0=1.0\r\nSOFT0=Config A\r\nVERFILE0=1.0.0\r\n"
    "FIRM1=1.1\r\nSOFT1=Config A1\r\nVERFILE1=1.1.0\r\n"
    "[PAN1]\r\n"
    "MOD=Beta\r\n"
    "FIRM0=B0\r\nFIRM2=B2\r\n"
    "SOFT0=S0\r\nSOFT1=S1\r\nSOFT2=S2\r\n"
    "VERFILE2=V2\r\n"
    "FIRM100=never\r\n"
    "[PAN2]\r\n"
    "MOD=Alpha\r\n"
    "FIRM0=duplicate\r\n"
    "[PAN4]\r\n"
    "MOD=Gamma\r\n"
    "FIRM0=G\r\n";

// A missing file is only a warning: the object is still built, keeps the path it was given and
// starts with no models.
TEST_F(TIniTest, CreateWarnsWhenTheFileIsMissing) {
  auto ini = Make();
  EXPECT_EQ(host.messages, Strings{u".Ini File not found!!"});
  EXPECT_EQ(ini->IniFilePath, CataloguePath());
  EXPECT_TRUE(ini->Panel.Model.empty());
}

TEST_F(TIniTest, CreateIsQuietWhenTheFileExists) {
  WriteCatalogue(kCatalogue);
  auto ini = Make();
  EXPECT_TRUE(host.messages.empty());
}

// Panel.ini does exist beside the executable here, yet the message appears, because the check is
// made on the name passed in and not on the file that reads use.
TEST_F(TIniTest, CreateChecksTheNameItIsGiven) {
  WriteCatalogue(kCatalogue);
  auto ini = MakeFor(exeFolder.File(u"Other.ini"));
  EXPECT_EQ(host.messages, Strings{u".Ini File not found!!"});
}

TEST_F(TIniTest, MissingFileReadsAsNoModelsWithoutAnotherMessage) {
  auto ini = Make();
  // Drops the warning from creation, so the last check sees only what the reads themselves report.
  host.messages.clear();
  EXPECT_EQ(ini->GetSys(), 0);
  EXPECT_TRUE(ini->Panel.Model.empty());
  ini->Update(u"Alpha");
  EXPECT_TRUE(ini->Panel.FirmVer.empty());
  EXPECT_TRUE(host.messages.empty());
}

// SYS0, SYS2, SYS7 and SYS99 give four names in number order, closed up without blanks; SYS100 is
// out of range. The answer is 0 although four names were found, so it is not a count.
TEST_F(TIniTest, GetSysSkipsGapsAndStopsAt99) {
  WriteCatalogue(kCatalogue);
  auto ini = Make();
  EXPECT_EQ(ini->GetSys(), 0);
  EXPECT_EQ(ini->Panel.Model, (Strings{u"Alpha", u"Beta", u"Gamma", u"Last"}));
}

TEST_F(TIniTest, GetSysFindsLowerCaseNames) {
  WriteCatalogue("[model]\r\nsys0=Alpha\r\nSys1=Beta\r\n");
  auto ini = Make();
  ini->GetSys();
  EXPECT_EQ(ini->Panel.Model, (Strings{u"Alpha", u"Beta"}));
}

// Of four lines only SYS1 yields a model: SYS0 is empty, SYS2 is commented out and SYS3 has no
// value. The spaces around the name and its quotes are dropped.
TEST_F(TIniTest, GetSysSkipsEmptyValuesAndReadsValuesAsTheProfileRulesSay) {
  WriteCatalogue("[MODEL]\r\nSYS0=\r\nSYS1 = \"Quoted Name\" \r\n;SYS2=Comment\r\nSYS3\r\n");
  auto ini = Make();
  ini->GetSys();
  EXPECT_EQ(ini->Panel.Model, (Strings{u"Quoted Name"}));
}

TEST_F(TIniTest, AFolderNamedPanelIniIsOneMessageThenEmptyReads) {
  std::filesystem::create_directory(ToPath(CataloguePath()));
  auto ini = Make();
  EXPECT_EQ(ini->GetSys(), 0);
  EXPECT_TRUE(ini->Panel.Model.empty());
  EXPECT_EQ(ini->SearchPanel(u"Alpha"), u"");
  EXPECT_EQ(ini->Update(u"Alpha"), 0);
  EXPECT_TRUE(ini->Panel.FirmVer.empty());
  // A folder is not a file: "not found" once, at creation, and nothing about damage.
  EXPECT_EQ(host.messages, Strings{u".Ini File not found!!"});
}

// Unlike a missing file, one that exists but cannot be read passes the check at creation and is
// reported by GetSys. Each kind has its own folder and host, so messages from one round cannot
// satisfy the next.
TEST_F(TIniTest, GetSysOnACatalogueThatCannotBeReadSaysDamaged) {
  for (const UnreadableKind kind : kUnreadableKinds) {
    SCOPED_TRACE(Describe(kind));
    TempFolder folder;
    RecordingHost hostHere{folder.WithSeparator()};
    const UnreadableFile catalogue(folder.File(u"Panel.ini"), kind);
    TIni ini(folder.File(u"Panel.ini"), hostHere, versions);
    EXPECT_TRUE(hostHere.messages.empty()) << "the catalogue exists";
    EXPECT_EQ(ini.GetSys(), 0);
    EXPECT_EQ(hostHere.messages, Strings{u"Ini file damaged!!"});
    EXPECT_TRUE(ini.Panel.Model.empty());
    // A model search that fails says nothing.
    hostHere.messages.clear();
    EXPECT_EQ(ini.Update(u"Alpha"), 0);
    EXPECT_TRUE(hostHere.messages.empty());
  }
}

// Both files hold a SYS0, so a read from the wrong one would show up as "Elsewhere" instead of
// Alpha.
TEST_F(TIniTest, ReadsGoToTheExecutablesFolderNotIniFilePath) {
  WriteCatalogue(kCatalogue);
  TempFolder elsewhere;
  WriteBytes(elsewhere.File(u"Panel.ini"), "[MODEL]\r\nSYS0=Elsewhere\r\n");
  auto ini = MakeFor(elsewhere.File(u"Panel.ini"));
  ini->GetSys();
  EXPECT_EQ(ini->Panel.Model.front(), u"Alpha");
}

// SearchPanel: the section of a model, what it remembers of the hit, and what Update then reads.
struct SearchPanelCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits only.
  const char* name = "";
  std::string catalogue;
  std::optional<std::u16string> askedBefore = {};  // a model asked first, on the same reader
  bool unreadableThen = false;                     // the catalogue cannot be read when `model` is asked
  std::u16string model;
  std::u16string section;                // SearchPanel's answer
  // Left unset, Update is not called at all; an empty list instead demands that Update finds
  // nothing.
  std::optional<Strings> versions = {};  // FirmVer after Update(model)
};

// PAN0..PAN99 all in use, model "M<k>" in PAN<k>; PAN99 gives FIRM0, FIRM99 and FIRM100, and
// PAN100 a model of its own.
std::string EveryNumberInUse() {
  std::string text;
  // The bound is inclusive, so one section past the last searched number is written too. Without
  // PAN100 in the file, the case that asks for M100 would pass for the wrong reason.
  for (int k = 0; k <= MAX_MODEL; ++k) {
    text += "[PAN" + std::to_string(k) + "]\r\nMOD=M" + std::to_string(k) + "\r\n";
    if (k == MAX_MODEL - 1) text += "FIRM0=first\r\nFIRM99=last\r\nFIRM100=never\r\n";
  }
  return text;
}

// The table copies kCatalogue while it is initialised, so that string must stay defined above it
// in this file.
const SearchPanelCase kSearchPanelCases[] = {
    {.name = "FindsTheSection", .catalogue = kCatalogue, .model = u"Beta", .section = u"PAN1"},
    // PAN0, PAN1, PAN2 and PAN4: Gamma, only in PAN4, is never reached.
    {.name = "StopsAtTheFirstMissingSection", .catalogue = kCatalogue, .model = u"Gamma", .section = u""},
    {.name = "StopsAtPan2WhenOnlyPan0Pan1Pan3Exist",
     .catalogue = "[PAN0]\r\nMOD=A\r\n[PAN1]\r\nMOD=B\r\n[PAN3]\r\nMOD=D\r\nFIRM0=1\r\n",
     .model = u"D",
     .section = u"",
     .versions = Strings{}},
    {.name = "FindsTheModelInPan99AndReadsFirm99",
     .catalogue = EveryNumberInUse(),
     .model = u"M99",
     .section = u"PAN99",
     .versions = Strings{u"first", u"last"}},
    {.name = "NeverReadsPan100", .catalogue = EveryNumberInUse(), .model = u"M100", .section = u""},
    {.name = "ComparesTheModelWithRegardToCaseLower", .catalogue = kCatalogue, .model = u"alpha", .section = u""},
    {.name = "ComparesTheModelWithRegardToCaseUpper", .catalogue = kCatalogue, .model = u"ALPHA", .section = u""},
    {.name = "TakesTheLowerNumberedOfTwoSectionsWithTheSameMod",
     .catalogue = kCatalogue,
     .model = u"Alpha",
     .section = u"PAN0",
     .versions = Strings{u"1.0", u"1.1"}},
    {.name = "MissAfterAHitFindsNothing",
     .catalogue = kCatalogue,
     .askedBefore = u"Beta",
     .model = u"Nobody",
     .section = u""},
    {.name = "FindsLowerCaseSectionAndKeyNames",
     .catalogue = "[pan0]\r\nmod=Alpha\r\nfirm0=1\r\n",
     .model = u"Alpha",
     .section = u"PAN0"},
    // A read that fails says nothing and leaves no section for Update to read.
    {.name = "FailureFindsNothingWithoutAMessage",
     .catalogue = kCatalogue,
     .askedBefore = u"Beta",
     .unreadableThen = true,
     .model = u"Beta",
     .section = u"",
     .versions = Strings{}},
};

// Only the parameter interface is added, since TIniTest already brings in testing::Test; deriving
// from TestWithParam would add a second copy of that base.
class TIniSearchPanel : public TIniTest, public testing::WithParamInterface<SearchPanelCase> {};

TEST_P(TIniSearchPanel, AnswersAndRemembers) {
  const SearchPanelCase& c = GetParam();
  WriteCatalogue(c.catalogue);
  auto ini = Make();
  if (c.askedBefore) ini->SearchPanel(*c.askedBefore);
  // Declared outside the if so that the unreadable file lasts through the search and Update below.
  std::optional<UnreadableFile> unreadable;
  if (c.unreadableThen) {
    // The earlier search has already hit the readable file, so this shows that a remembered
    // section does not survive a failed read.
    std::filesystem::remove(ToPath(CataloguePath()));
    unreadable.emplace(CataloguePath(), UnreadableKind::TooLarge);
  }
  host.messages.clear();
  EXPECT_EQ(ini->SearchPanel(c.model), c.section);
  if (c.versions) {
    ini->Update(c.model);
    EXPECT_EQ(ini->Panel.FirmVer, *c.versions);
  }
  EXPECT_TRUE(host.messages.empty()) << "the catalogue exists";
}

INSTANTIATE_TEST_SUITE_P(Table, TIniSearchPanel, testing::ValuesIn(kSearchPanelCases),
                         [](const testing::TestParamInfo<SearchPanelCase>& row) {
                           return std::string(row.param.name);
                         });

// Update: the three lists of the model asked, from kCatalogue.
struct UpdateCase {
  const char* name = "";
  std::optional<std::u16string> askedBefore = {};  // a model updated first, on the same reader
  std::u16string model;
  // Follows the number of FIRM entries, not the longest list: Beta has three SOFT names but gives
  // 2.
  int labels = 0;  // Update's answer
  Strings firmVer = {};
  Strings softwName = {};
  Strings verFile = {};
};

const UpdateCase kUpdateCases[] = {
    {.name = "PairsFullListsOneToOne",
     .model = u"Alpha",
     .labels = 2,
     .firmVer = {u"1.0", u"1.1"},
     .softwName = {u"Config A", u"Config A1"},
     .verFile = {u"1.0.0", u"1.1.0"}},
    // FIRM0 and FIRM2, SOFT0..SOFT2, VERFILE2 only: the second label pairs with SOFT1.
    {.name = "ClosesUpUnevenLists",
     .model = u"Beta",
     .labels = 2,
     .firmVer = {u"B0", u"B2"},
     .softwName = {u"S0", u"S1", u"S2"},
     .verFile = {u"V2"}},
    // The second Update starts from empty lists, not from those of the first.
    {.name = "SameModelTwiceGivesTheSameLists",
     .askedBefore = u"Alpha",
     .model = u"Alpha",
     .labels = 2,
     .firmVer = {u"1.0", u"1.1"},
     .softwName = {u"Config A", u"Config A1"},
     .verFile = {u"1.0.0", u"1.1.0"}},
    // Last is named under MODEL but has no section: the lists of Alpha do not stay.
    {.name = "ModelWithoutSectionLeavesEmptyLists", .askedBefore = u"Alpha", .model = u"Last"},
};

class TIniUpdate : public TIniTest, public testing::WithParamInterface<UpdateCase> {};

// The lists are compared whole, so entries left from an earlier Update would fail the case: Alpha
// asked twice would give four versions instead of two.
TEST_P(TIniUpdate, FillsTheListsOfTheModel) {
  const UpdateCase& c = GetParam();
  WriteCatalogue(kCatalogue);
  auto ini = Make();
  if (c.askedBefore) ini->Update(*c.askedBefore);
  EXPECT_EQ(ini->Update(c.model), c.labels);
  EXPECT_EQ(ini->Panel.FirmVer, c.firmVer);
  EXPECT_EQ(ini->Panel.SoftwName, c.softwName);
  EXPECT_EQ(ini->Panel.VerFile, c.verFile);
}

INSTANTIATE_TEST_SUITE_P(Table, TIniUpdate, testing::ValuesIn(kUpdateCases),
                         [](const testing::TestParamInfo<UpdateCase>& row) { return std::string(row.param.name); });

// Code that still needs the names from GetSys has to copy them before it calls Update.
TEST_F(TIniTest, UpdateEmptiesTheModelListToo) {
  WriteCatalogue(kCatalogue);
  auto ini = Make();
  ini->GetSys();
  ASSERT_FALSE(ini->Panel.Model.empty());
  ini->Update(u"Alpha");
  EXPECT_TRUE(ini->Panel.Model.empty());
}

// The same reader is used for both calls, so content kept from the first Update would fail here.
TEST_F(TIniTest, UpdateSeesAnEditedFile) {
  WriteCatalogue(kCatalogue);
  auto ini = Make();
  ini->Update(u"Alpha");
  WriteCatalogue("[PAN0]\r\nMOD=Alpha\r\nFIRM0=edited\r\n");
  ini->Update(u"Alpha");
  EXPECT_EQ(ini->Panel.FirmVer, Strings{u"edited"});
}

// WriteProfileEntry creates a file that is not there; these two methods return false instead and
// leave the folder as it was.
TEST_F(TIniTest, WriteStringToAMissingFileReturnsFalseAndCreatesNothing) {
  auto ini = Make();
  EXPECT_FALSE(ini->WriteString(u"PAN0", u"MOD", u"X"));
  EXPECT_FALSE(ini->WriteInteger(u"PAN0", u"N", 5));
  EXPECT_FALSE(Exists(CataloguePath()));
}

TEST_F(TIniTest, WriteStringWritesToIniFilePath) {
  TempFolder elsewhere;
  const std::u16string path = elsewhere.File(u"Catalogue.ini");
  WriteBytes(path, "[PAN0]\r\nMOD=X\r\n");
  auto ini = MakeFor(path);
  EXPECT_TRUE(ini->WriteString(u"PAN0", u"FIRM0", u"1.0"));
  // The number is written as decimal text in place of the old MOD value, and that line keeps its
  // position, ahead of the FIRM0 added just before.
  EXPECT_TRUE(ini->WriteInteger(u"PAN0", u"MOD", -12));
  EXPECT_EQ(ReadBytes(path), "[PAN0]\r\nMOD=-12\r\nFIRM0=1.0\r\n");
  EXPECT_FALSE(Exists(CataloguePath()));
}

TEST_F(TIniTest, RefusedWriteThrowsUnableToWrite) {
  WriteCatalogue(kCatalogue);
  std::filesystem::permissions(
      ToPath(CataloguePath()),
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  auto ini = Make();
  // The result tells the outcomes apart: 0 for the expected message, 1 for no exception, 2 for
  // another message. Only the start is compared, because the reason after it depends on the
  // system.
  EXPECT_EQ(AsOrdinaryUser([&] {
              try {
                ini->WriteString(u"PAN0", u"MOD", u"X");
                return 1;  // no error
              } catch (const PlatformError& e) {
                return e.Message().starts_with(u"Unable to write to " + CataloguePath() + u": ") ? 0 : 2;
              }
            }),
            0);
  EXPECT_EQ(ReadBytes(CataloguePath()), kCatalogue);
}

TEST_F(TIniTest, WriteThatWouldBreakTheCatalogueIsRefusedWithItsReason) {
  WriteCatalogue(kCatalogue);
  auto ini = Make();
  try {
    // Written as it stands, this value would end its own line and add a second PAN0 section with
    // another MOD.
    ini->WriteString(u"MODEL", u"SYS1", u"Beta\r\n[PAN0]\r\nMOD=Evil");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Message(),
              u"Unable to write to " + CataloguePath() + u": a value cannot hold a line break or a NUL character");
  }
  EXPECT_EQ(ReadBytes(CataloguePath()), kCatalogue);
}

// A file without version information gives an empty string, not an exception.
TEST_F(TIniTest, FileVersionFormatsTheFixedPart) {
  auto ini = Make();
  EXPECT_EQ(ini->FileVersion(u"known.exe"), u"V2.1.0 build 15");
  EXPECT_EQ(ini->FileVersion(u"unknown.exe"), u"");
}

}  // namespace
