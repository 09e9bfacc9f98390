/*
 * Plays a user at the launcher window: each test fills a LauncherWorld with a catalogue and
 * program files, calls Start and the Choose methods, then reads back the lists, the caption,
 * "Run", the focus, the cursor, the messages and the programs started. A table of rows covers
 * which program a search settles on and what it leaves behind when none fits. The separate tests
 * cover what one row cannot show, such as a folder changed between two choices or a path at the
 * length limit. Hooks like versionSource.beforeRead must be set before the choice whose reads they
 * watch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LauncherWorld.h"
#include "base/PlatformError.h"
#include "base/Text.h"
#include "launcher/ProgramSearch.h"

#ifdef _WIN32
#include <windows.h>

#include "launcher/win32/CursorWin32.h"
#endif

namespace {

std::u16string U(const std::string& text) { return FromUtf8(text); }

// Lets expected lists be written as UTF-8 literals. Calls spell out the vector type because a
// braced pair of literals would also fit the overload above, as one std::string built from two
// iterators.
std::vector<std::u16string> U(const std::vector<std::string>& texts) {
  std::vector<std::u16string> out;
  for (const auto& text : texts) out.push_back(FromUtf8(text));
  return out;
}

// One model KP400 with one version V2.1 served by `soft` at `verFile`.
std::string Catalogue(const std::string& soft, const std::string& verFile) {
  // MOD must repeat the name in SYS0, or the model gets no versions. The number after FIRM, SOFT
  // and VERFILE ties a version to its software name and its file version, so all three carry the
  // same 0.
  return "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V2.1\r\nSOFT0=" + soft + "\r\nVERFILE0=" + verFile +
         "\r\n";
}

// One row of the search table: the folder and catalogue to build, the choices to make, and what
// the window must show after the last choice. Rows fill the fields by position, so a new field
// belongs at the end and needs a default.
struct SearchCase {
  std::string name;
  std::string catalogue;
  // A vector keeps the order in which the files are created. The row with Beta.exe before
  // alpha.exe uses this: the search must still take alpha.exe first.
  std::vector<std::pair<std::string, std::string>> panels;  // file name, fixture
  std::string model;
  // A zero-based index into versions. Choosing the model already searches for its first version,
  // so -1 tests that search alone. In SecondOfThreeVersions, 1 means V3, which mon.exe serves.
  int thenVersion = -1;  // a version chosen after the model, or -1
  std::vector<std::string> versions;
  std::string line;    // the file ListBox1 shows, "" for none
  // Compared with the caption alone; "Run" is checked against line. The two part in
  // UnevenListsEndSilentlyAfterHit, where the line is gone but the caption of the earlier hit
  // stays.
  bool found = false;  // the caption and "Run"
  // Set on a miss too: with a.exe and b.exe both rejected it must name b.exe. Empty means that no
  // file in the folder counted as a candidate.
  std::string exePrg;  // the file last examined, "" for none
  bool noPanelsFolder = false;
};

// A software name the configurator fixture serves. The file's description must begin the
// catalogue's name, not the reverse: "Configurator Plus" and "Configurator" are hits, "Config" is
// a miss.
const std::string kFound = "Configurator Plus";

// One row per case: clang-format would put each field of a row on its own line.
// clang-format off
std::vector<SearchCase> Cases() {
  return {
      {"DescriptionBeginsSoftwareName", Catalogue(kFound, "2.1.0"), {{"cfg.exe", "configurator"}}, "KP400", -1,
       {"V2.1"}, "cfg.exe", true, "cfg.exe"},
      {"DescriptionLongerThanSoftwareName", Catalogue("Config", "2.1.0"), {{"cfg.exe", "configurator"}}, "KP400",
       -1, {"V2.1"}, "", false, "cfg.exe"},
      {"OnlyFiveCharactersOfVersionCompared", Catalogue("Configurator", "2.1.05"), {{"cfg.exe", "configurator"}},
       "KP400", -1, {"V2.1"}, "", false, "cfg.exe"},
      {"FirstOfTwoByNameWithoutCase", Catalogue(kFound, "2.1.0"),
       {{"Beta.exe", "configurator"}, {"alpha.exe", "configurator"}}, "KP400", -1, {"V2.1"}, "alpha.exe", true,
       "alpha.exe"},
      // An empty FileDescription begins every software name.
      {"EmptyDescriptionPassesTheNameTest", Catalogue("Any Software At All", "2.1.0"),
       {{"blank.exe", "blank_description"}}, "KP400", -1, {"V2.1"}, "blank.exe", true, "blank.exe"},
      {"MakerInCopyrightOnly", Catalogue("Monitor Pro", "3.0.0"), {{"mon.exe", "copyright_maker"}}, "KP400", -1,
       {"V2.1"}, "mon.exe", true, "mon.exe"},
      // Not "view.exe": wine answers for its own program of that name.
      {"MakerWithoutSpace", Catalogue("Viewer", "1.2.3"), {{"joined.exe", "joined_maker"}}, "KP400", -1,
       {"V2.1"}, "joined.exe", true, "joined.exe"},
      {"MakerFollowedByMoreIsNoMaker", Catalogue(kFound, "2.1.0"), {{"cfg.exe", "gmbh_maker"}}, "KP400", -1,
       {"V2.1"}, "", false, "cfg.exe"},
      {"UnreadableBlockSkipped", Catalogue(kFound, "2.1.0"),
       {{"a.exe", "no_translation"}, {"b.exe", "configurator"}}, "KP400", -1, {"V2.1"}, "b.exe", true, "b.exe"},
      {"FileThatIsNoProgramSkipped", Catalogue(kFound, "2.1.0"), {{"a.exe", "#text"}, {"b.exe", "configurator"}},
       "KP400", -1, {"V2.1"}, "b.exe", true, "b.exe"},
      {"LastCandidateKeptWhenNoneFits", Catalogue("Other", "9.9.9"),
       {{"a.exe", "configurator"}, {"b.exe", "gmbh_maker"}}, "KP400", -1, {"V2.1"}, "", false, "b.exe"},
      {"OnlyLongNamesEndingInExe", Catalogue(kFound, "2.1.0"),
       {{"cfg.exe1", "configurator"}, {"cfg.exec", "configurator"}, {"dir.exe", "/"}}, "KP400", -1, {"V2.1"}, "",
       false, ""},
      {"UpperCaseExtension", Catalogue(kFound, "2.1.0"), {{"CFG.EXE", "configurator"}}, "KP400", -1, {"V2.1"},
       "CFG.EXE", true, "CFG.EXE"},
      {"EmptyPanelsFolder", Catalogue(kFound, "2.1.0"), {}, "KP400", -1, {"V2.1"}, "", false, ""},
      {"NoPanelsFolder", Catalogue(kFound, "2.1.0"), {}, "KP400", -1, {"V2.1"}, "", false, "", true},
      {"ModelWithoutSection",
       "[MODEL]\r\nSYS0=KP400\r\nSYS1=Ghost\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V2.1\r\nSOFT0=Configurator\r\n"
       "VERFILE0=2.1.0\r\n",
       {{"cfg.exe", "configurator"}}, "Ghost", -1, {}, "", false, ""},
      {"SectionsStopAtFirstGap",
       "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=A\r\n[PAN1]\r\nMOD=B\r\n[PAN3]\r\nMOD=KP400\r\nFIRM0=V2.1\r\n"
       "SOFT0=Configurator\r\nVERFILE0=2.1.0\r\n",
       {{"cfg.exe", "configurator"}}, "KP400", -1, {}, "", false, ""},
      {"SecondOfThreeVersions",
       "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V1\r\nSOFT0=Viewer\r\nVERFILE0=1.2.3\r\n"
       "FIRM1=V3\r\nSOFT1=Monitor\r\nVERFILE1=3.0.0\r\nFIRM2=V2\r\nSOFT2=Configurator\r\nVERFILE2=2.1.0\r\n",
       {{"cfg.exe", "configurator"}, {"mon.exe", "copyright_maker"}}, "KP400", 1, {"V1", "V3", "V2"}, "mon.exe",
       true, "mon.exe"},
      // FIRM1 has no SOFT1: choosing it ends the search silently, keeping the caption of the hit.
      {"UnevenListsEndSilentlyAfterHit",
       "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V2.1\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
       "FIRM1=V2.2\r\nVERFILE1=2.2.0\r\n",
       {{"cfg.exe", "configurator"}}, "KP400", 1, {"V2.1", "V2.2"}, "", true, "cfg.exe"},
      {"UnevenListsEndSilentlyAfterMiss",
       "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V2.1\r\nSOFT0=Other\r\nVERFILE0=2.1.0\r\n"
       "FIRM1=V2.2\r\nSOFT1=Configurator\r\n",
       {{"cfg.exe", "configurator"}}, "KP400", 1, {"V2.1", "V2.2"}, "", false, "cfg.exe"},
  };
}
// clang-format on

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// The strings of the last candidate tell why a search went the way it did.
std::string LastCandidate(TLance& lance) {
  // A row that examined no file has nothing to read, and its trace says so.
  if (lance.ExePrg.empty()) return "no candidate";
  std::string text = "last candidate " + ToUtf8(lance.ExePrg);
  try {
    // Read again from the file, since the search leaves only the path behind in ExePrg.
    const TEXEVersionData te = lance.GetEXEVersionData(lance.ExePrg);
    return text + ": company \"" + ToUtf8(te.CompanyName) + "\", copyright \"" + ToUtf8(te.LegalCopyright) +
           "\", description \"" + ToUtf8(te.FileDescription) + "\", version \"" + ToUtf8(te.FileVersion) + "\"";
  } catch (const PlatformError& e) {
    // Some rows end on a file that may not be readable. An exception leaving here would fail the
    // row while its trace is being built, instead of explaining the result.
    return text + ": " + ToUtf8(e.Message());
  }
}

class VersionSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(VersionSearch, ShowsWhatTheFolderOffers) {
  const SearchCase& c = GetParam();
  LauncherWorld world;
  world.WriteCatalogue(c.catalogue);
  for (const auto& [name, fixture] : c.panels) world.AddPanelFile(name, fixture);
  // Comes after the files are added and before Start, so the window starts without the folder.
  if (c.noPanelsFolder) world.RemovePanelsFolder();
  world.Start();
  world.ChooseModel(U(c.model));
  // A second search on top of the one ChooseModel made. Rows that use it also check what is left
  // of the first result.
  if (c.thenVersion >= 0) world.ChooseVersion(c.thenVersion);

  // The text is built at this point, not when a check fails, so it must follow the last choice for
  // ExePrg to be final.
  SCOPED_TRACE(LastCandidate(world.lance));
  EXPECT_EQ(world.versions.items, U(c.versions));
  if (c.line.empty()) {
    EXPECT_TRUE(world.list.lines.empty());
  } else {
    // The whole list is compared, so two programs that both fit must still give a single line.
    EXPECT_EQ(world.list.lines, std::vector<std::u16string>{world.PanelPath(c.line)});
  }
  // "Run" follows the line; the caption follows the last search that reached a verdict.
  EXPECT_EQ(world.run.enabled, !c.line.empty());
  EXPECT_EQ(world.caption.caption, c.found ? kCaption : kCaptionNotFound);
  EXPECT_EQ(world.lance.ExePrg, c.exePrg.empty() ? u"" : world.PanelPath(c.exePrg));
  // A search without a result speaks through the caption only, even when the panels folder is
  // missing.
  EXPECT_TRUE(world.host->messages.empty());
}

// The row's name replaces the running number in the test name, so one case can be picked with a
// gtest filter.
INSTANTIATE_TEST_SUITE_P(Launcher, VersionSearch, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

// Section and key names are written in lower case here and must be found all the same. The jump
// from SYS1 to SYS5 is passed over, unlike a gap in the PAN sections, which ends the search for a
// model's section.
TEST(FormCreate, OffersModelsInCatalogueOrderAcrossGaps) {
  LauncherWorld world;
  world.WriteCatalogue("[model]\r\nsys0=KP400\r\nSYS1=KP700\r\nSYS5=KP900\r\n");
  world.Start();
  EXPECT_EQ(world.models.items, U(std::vector<std::string>{"KP400", "KP700", "KP900"}));
  // Nothing is chosen at start, so no search has run: the lists stay empty and the caption is
  // still the one a hit leaves.
  EXPECT_EQ(world.models.selected, -1);
  EXPECT_TRUE(world.versions.items.empty());
  EXPECT_TRUE(world.list.lines.empty());
  EXPECT_FALSE(world.run.enabled);
  EXPECT_EQ(world.caption.caption, kCaption);
  EXPECT_TRUE(world.host->messages.empty());
  // The folder is joined without a separator, so ExecutableFolder must end in one.
  EXPECT_EQ(Ini->IniFilePath, world.host->ExecutableFolder() + u"Panel.ini");
}

// The file exists and merely lists no models, so unlike a missing catalogue it brings no message.
TEST(FormCreate, CatalogueWithoutModelsGivesEmptyList) {
  LauncherWorld world;
  world.WriteCatalogue("[MODEL]\r\n[PAN0]\r\nMOD=KP400\r\n");
  world.Start();
  EXPECT_TRUE(world.models.items.empty());
  EXPECT_TRUE(world.host->messages.empty());
}

// No catalogue, or a folder in its place: one message, then a working window with empty lists.
TEST(FormCreate, NoCatalogueIsOneMessageAndTheWindowStillWorks) {
  for (const bool folderInItsPlace : {false, true}) {
    SCOPED_TRACE(folderInItsPlace ? "a folder named Panel.ini" : "no Panel.ini");
    LauncherWorld world;
    // A path that exists but is no file must be treated like a missing one.
    if (folderInItsPlace) std::filesystem::create_directory(world.root / "Panel.ini");
    // A program is present, so the miss below comes from the missing catalogue and not from an
    // empty folder.
    world.AddPanelFile("cfg.exe", "configurator");
    world.Start();
    EXPECT_EQ(world.host->messages, std::vector<std::u16string>{u".Ini File not found!!"});
    EXPECT_TRUE(world.models.items.empty());
    // A version choice with nothing to choose from ends in the not-found caption, nothing more.
    world.ChooseVersion(-1);
    EXPECT_EQ(world.caption.caption, kCaptionNotFound);
    EXPECT_FALSE(world.run.enabled);
    // Still the one message from the start: the failed choice adds none.
    EXPECT_EQ(world.host->messages.size(), 1u);
  }
}

TEST(ModelChoice, CaptionIsRestoredBySuccessfulSearch) {
  LauncherWorld world;
  world.WriteCatalogue(
      "[MODEL]\r\nSYS0=Ghost\r\nSYS1=KP400\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V2.1\r\n"
      "SOFT0=Configurator\r\nVERFILE0=2.1.0\r\n");
  world.AddPanelFile("cfg.exe", "configurator");
  world.Start();
  // Ghost is listed in MODEL but no PAN section names it, so choosing it ends in a miss.
  world.ChooseModel(u"Ghost");
  EXPECT_EQ(world.caption.caption, kCaptionNotFound);
  world.ChooseModel(u"KP400");
  EXPECT_EQ(world.caption.caption, kCaption);
  EXPECT_TRUE(world.run.enabled);

  // And a later failing choice takes the hit back.
  world.ChooseModel(u"Ghost");
  // The versions and the line of KP400 must go as well, or the window would offer a program for
  // the wrong model.
  EXPECT_TRUE(world.versions.items.empty());
  EXPECT_TRUE(world.list.lines.empty());
  EXPECT_FALSE(world.run.enabled);
  EXPECT_EQ(world.caption.caption, kCaptionNotFound);
}

TEST(ModelChoice, CatalogueEditedWhileRunningIsSeen) {
  LauncherWorld world;
  world.WriteCatalogue(Catalogue("Config", "2.1.0"));
  world.AddPanelFile("cfg.exe", "configurator");
  world.Start();
  world.ChooseModel(u"KP400");
  // "Config" is shorter than the program's description, so this is a miss. It proves that the
  // later hit comes from the edited catalogue.
  EXPECT_FALSE(world.run.enabled);

  world.WriteCatalogue(
      "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V2.0\r\nSOFT0=Other\r\n"
      "VERFILE0=2.0.0\r\nFIRM1=V2.1\r\nSOFT1=Configurator\r\nVERFILE1=2.1.0\r\n");
  // Choosing the same model again is enough to read the catalogue anew; no restart is needed.
  world.ChooseModel(u"KP400");
  EXPECT_EQ(world.versions.items, U(std::vector<std::string>{"V2.0", "V2.1"}));
  // The first version is selected and searched at once. V2.0 asks for "Other", which nothing
  // serves, so the hit needs the choice of index 1.
  EXPECT_EQ(world.versions.selected, 0);
  world.ChooseVersion(1);
  EXPECT_EQ(world.list.lines, std::vector<std::u16string>{world.PanelPath("cfg.exe")});
}

// KP400 offers V2.0 (no program serves it) and V2.1 (cfg.exe).
const std::string kTwoVersions =
    "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=KP400\r\n"
    "FIRM0=V2.0\r\nSOFT0=Configurator\r\nVERFILE0=2.0.0\r\n"
    "FIRM1=V2.1\r\nSOFT1=Configurator Plus\r\nVERFILE1=2.1.0\r\n";

TEST(Focus, RunWithTheFocusHandsItToTheVersionListWhenASearchDisablesIt) {
  // The user tabbed to "Run", then turned the mouse wheel over "Vers." or "Choose Model".
  for (const bool byModel : {false, true}) {
    SCOPED_TRACE(byModel ? "a model chosen" : "a version chosen");
    LauncherWorld world;
    world.WriteCatalogue(kTwoVersions);
    world.AddPanelFile("cfg.exe", "configurator");
    world.Start();
    world.ChooseModel(u"KP400");
    world.ChooseVersion(1);
    ASSERT_TRUE(world.run.enabled);
    // The focus is placed by hand on an enabled "Run", which is the state the next search has to
    // clear up.
    world.focus.owner = &world.run;

    if (byModel) {
      // Choosing the model again goes back to V2.0, its first version, so both branches end in the
      // same miss and disable "Run".
      world.ChooseModel(u"KP400");
    } else {
      world.ChooseVersion(0);
    }
    EXPECT_FALSE(world.run.enabled);
    EXPECT_EQ(world.focus.owner, &world.versions) << "the window keeps a focused control";

    // A later hit enables "Run" again and leaves the focus where it is.
    world.ChooseVersion(1);
    EXPECT_TRUE(world.run.enabled);
    EXPECT_EQ(world.focus.owner, &world.versions);
  }
}

TEST(Focus, ASearchLeavesTheFocusAloneWhenRunDoesNotHaveIt) {
  LauncherWorld world;
  world.WriteCatalogue(kTwoVersions);
  world.AddPanelFile("cfg.exe", "configurator");
  world.Start();
  // The searches below go miss, hit, miss, so "Run" is enabled and disabled again while the focus
  // is on the model list.
  world.focus.owner = &world.models;
  world.ChooseModel(u"KP400");
  world.ChooseVersion(1);
  world.ChooseVersion(0);
  EXPECT_EQ(world.focus.owner, &world.models);
}

TEST(VersionChoice, FolderIsListedOnceSoLaterProgramsAreNotSeen) {
  LauncherWorld world;
  world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
  world.AddPanelFile("a.exe", "gmbh_maker");
  world.Start();
  world.ChooseModel(u"KP400");
  EXPECT_FALSE(world.run.enabled);

  // This program would be a hit if the folder were listed again.
  world.AddPanelFile("b.exe", "configurator");
  world.ChooseModel(u"KP400");
  world.ChooseVersion(0);
  EXPECT_FALSE(world.run.enabled);
  EXPECT_EQ(world.caption.caption, kCaptionNotFound);
  // Three searches, one listing.
  EXPECT_EQ(world.counting->calls, 1);
}

// The counterpart of the test above: a listing that failed is not kept, so the next search tries
// the folder again.
TEST(VersionChoice, MissingFolderIsTriedAgainLater) {
  LauncherWorld world;
  world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
  world.RemovePanelsFolder();
  world.Start();
  world.ChooseModel(u"KP400");
  EXPECT_EQ(world.caption.caption, kCaptionNotFound);

  std::filesystem::create_directories(world.root / "panels");
  world.AddPanelFile("cfg.exe", "configurator");
  // The versions are still there from the first choice, so choosing one of them is enough to start
  // a new search.
  world.ChooseVersion(0);
  EXPECT_TRUE(world.run.enabled);
}

// Each a copy of a program that would be found: opened, COM1 and AUX wait for ever on Windows.
TEST(VersionChoice, NamesWindowsMapsToDevicesArePassedOverUnopened) {
  LauncherWorld world;
  world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
  // Windows finds the device by the part before the extension, ignoring case and blanks at its
  // end, so "lpt9.EXE" and "nul .exe" count as much as "AUX.exe".
  for (const char* name : {"AUX.exe", "COM1.exe", "CONIN$.exe", "lpt9.EXE", "nul .exe"}) {
    world.AddPanelFile(name, "configurator");
  }
  // Sorts after the device names, so the search has to get past all of them to reach it.
  world.AddPanelFile("zz.exe", "configurator");
  std::vector<std::u16string> opened;
  world.versionSource.beforeRead = [&](const std::u16string& file) { opened.push_back(file); };
  world.Start();
  world.ChooseModel(u"KP400");
  const std::vector<std::u16string> found{world.PanelPath("zz.exe")};
  EXPECT_EQ(world.list.lines, found);
  // An equal result list would not be enough: a device name may not even be opened and then
  // rejected.
  EXPECT_EQ(opened, found);
  EXPECT_EQ(world.lance.ExePrg, found.front());
}

// The wait cursor while the folder is listed and its programs read, the arrow again however the
// search ends.
TEST(SearchCursor, WaitWhileSearchingAndTheArrowAfter) {
  struct Case {
    const char* name;
    std::string catalogue;
    bool panels;
  };
  // One row for each way a search can end: a hit, a miss, a folder that cannot be listed, and a
  // version without SOFT0, which ends the search with no verdict.
  const Case cases[] = {
      {"found", Catalogue(kFound, "2.1.0"), true},
      {"not found", Catalogue("Other", "2.1.0"), true},
      {"no panels folder", Catalogue(kFound, "2.1.0"), false},
      {"uneven lists", "[MODEL]\r\nSYS0=KP400\r\n[PAN0]\r\nMOD=KP400\r\nFIRM0=V2.1\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherWorld world;
    world.WriteCatalogue(c.catalogue);
    world.AddPanelFile("a.exe", "gmbh_maker");
    world.AddPanelFile("cfg.exe", "configurator");
    if (!c.panels) world.RemovePanelsFolder();
    std::vector<CursorShape> duringReads;
    world.versionSource.beforeRead = [&](const std::u16string&) { duringReads.push_back(world.cursor.Current()); };
    world.Start();
    world.ChooseModel(u"KP400");
    // Without a panels folder no program is read and this loop checks nothing; the sequence below
    // then carries the test.
    for (const CursorShape shape : duringReads) EXPECT_EQ(shape, CursorShape::Wait);
    // The exact sequence also shows that Start leaves the cursor alone and that one search
    // switches it once each way.
    EXPECT_EQ(world.cursor.shown, (std::vector<CursorShape>{CursorShape::Wait, CursorShape::Arrow}));
  }
}

#ifdef _WIN32
// The thread's own cursor, as the window shows it: the wait cursor at every read of a search of
// 5,000 programs, the one found last, and the arrow once the list shows it.
TEST(SearchCursor, TheThreadShowsTheWaitCursorThroughALongSearch) {
  constexpr int kPrograms = 5000;
  LauncherWorld world;
  world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
  // Writes 4,999 programs that do not fit; zz.exe is the 5,000th and sorts last, so every file
  // must be read before the hit.
  for (int i = 0; i + 1 < kPrograms; ++i) world.AddPanelFile("other" + std::to_string(i) + ".exe", "gmbh_maker");
  world.AddPanelFile("zz.exe", "configurator");
  Win32Cursor cursor;
  world.cursor.alsoOn = &cursor;
  // For a system cursor Windows returns a shared handle, the same on each call, so handles can be
  // compared directly.
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  int reads = 0;
  int readsWithoutWait = 0;
  world.versionSource.beforeRead = [&](const std::u16string&) {
    ++reads;
    // Counted here and checked once at the end, so a failure gives one report instead of
    // thousands.
    if (GetCursor() != wait) ++readsWithoutWait;
  };
  world.Start();
  world.ChooseModel(u"KP400");
  EXPECT_EQ(reads, kPrograms);
  EXPECT_EQ(readsWithoutWait, 0);
  EXPECT_EQ(world.list.lines, std::vector<std::u16string>{world.PanelPath("zz.exe")});
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}
#endif

// Windows makes the panels folder the current folder only up to 258 characters: a longer one is
// one message at start, and no search lists it.
TEST(LongPaths, APanelsFolderPastWhatWindowsTakesAsCurrentFolderIsSaidOnceAndNotSearched) {
  // The longest folder that still works and the first that does not, to pin the limit from both
  // sides.
  for (const size_t length : {kLongestPanelsFolder, kLongestPanelsFolder + 1}) {
    SCOPED_TRACE(length);
    const bool tooLong = length > kLongestPanelsFolder;
    LauncherWorld world(length);
    ASSERT_EQ(world.PanelsFolder().size(), length);
    world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
    world.AddPanelFile("cfg.exe", "configurator");
    world.Start();
    world.ChooseModel(u"KP400");
    // A second search, so a message given per search instead of once at start would show in the
    // count.
    world.ChooseVersion(0);
    if (tooLong) {
      ASSERT_EQ(world.host->messages.size(), 1u);
      const std::u16string& message = world.host->messages.front();
      EXPECT_NE(message.find(world.PanelsFolder()), std::u16string::npos) << ToUtf8(message);
      EXPECT_NE(message.find(u"at most 258"), std::u16string::npos) << ToUtf8(message);
    } else {
      EXPECT_TRUE(world.host->messages.empty());
    }
    EXPECT_EQ(world.run.enabled, !tooLong);
    EXPECT_EQ(world.caption.caption, tooLong ? kCaptionNotFound : kCaption);
    // A folder past the limit is not listed at all; the other is listed once for both searches.
    EXPECT_EQ(world.counting->calls, tooLong ? 0 : 1);
  }
}

// Windows opens and starts no program by a path of 260 characters or more: such a one is read
// and started by its name in the panels folder, which the search made the current folder and
// which is its working folder.
TEST(LongPaths, AProgramOfALongPathIsStartedByItsNameInThePanelsFolder) {
  constexpr size_t kPanelsFolderLength = 200;
  // The separator is a wchar_t on Windows and a char elsewhere, hence the cast.
  const std::u16string here = std::u16string(u".") + static_cast<char16_t>(std::filesystem::path::preferred_separator);
  // The last path still used in full, the first one too long, and one well past the limit.
  for (const size_t pathLength : {kShortestLongPath - 1, kShortestLongPath, size_t{300}}) {
    SCOPED_TRACE(pathLength);
    LauncherWorld world(kPanelsFolderLength);
    // Takes off the folder, one separator and the four characters of ".exe". For a path of 259
    // that leaves 259 - 200 - 1 - 4 = 54 letters.
    const std::string name = std::string(pathLength - kPanelsFolderLength - 1 - 4, 'p') + ".exe";
    world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
    world.AddPanelFile(name, "configurator");
    size_t longestRead = 0;  // nor is such a path read
    world.versionSource.beforeRead = [&](const std::u16string& file) {
      longestRead = std::max(longestRead, file.size());
    };
    world.Start();
    world.ChooseModel(u"KP400");
    EXPECT_LT(longestRead, kShortestLongPath);
    // The list shows the full path even when the program is read and started by its short name.
    ASSERT_EQ(world.list.lines, std::vector<std::u16string>{world.PanelPath(name)});
    ASSERT_EQ(world.list.lines.front().size(), pathLength);
    world.lance.Button_lancerClick();
    ASSERT_EQ(world.starter.starts.size(), 1u);
    EXPECT_EQ(world.starter.starts[0].file, pathLength < kShortestLongPath ? world.PanelPath(name) : here + U(name));
    // The full folder is passed here in every case; a name beginning with "." needs it to lead to
    // the right file.
    EXPECT_EQ(world.starter.starts[0].workingFolder, world.PanelsFolder());
  }
}

TEST(Run, StartsProgramFoundInPanelsFolder) {
  LauncherWorld world;
  world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
  world.AddPanelFile("cfg.exe", "configurator");
  world.Start();
  world.ChooseModel(u"KP400");
  ASSERT_TRUE(world.run.enabled);
  world.lance.Button_lancerClick();
  ASSERT_EQ(world.starter.starts.size(), 1u);
  EXPECT_EQ(world.starter.starts[0].file, world.PanelPath("cfg.exe"));
  EXPECT_EQ(world.starter.starts[0].workingFolder, world.PanelsFolder());
}

TEST(Run, DoesNothingBeforeAnySearch) {
  LauncherWorld world;
  world.WriteCatalogue(Catalogue(kFound, "2.1.0"));
  world.Start();
  // Calls the handler directly, past the disabled button, so the handler itself must cope with an
  // empty list.
  world.lance.Button_lancerClick();
  EXPECT_TRUE(world.starter.starts.empty());
}

TEST(VersionBlock, FileVersionAndStringsThroughTheWindow) {
  const std::u16string program = LauncherWorld::FixturePath("configurator").u16string();
  LauncherWorld world;
  // Works without Start or a catalogue. This text gives the number as 2.1.5 with build 7, while
  // the version string below keeps its zero as 2.1.05.7. The catalogue's 2.1.0 can match only the
  // beginning of the string.
  EXPECT_EQ(world.lance.FileVersion(program), u"v2.1.5 build 7");
  const TEXEVersionData data = world.lance.GetEXEVersionData(program);
  EXPECT_EQ(data.CompanyName, u"Korvel Ostrane");
  EXPECT_EQ(data.FileVersion, u"2.1.05.7");
}

}  // namespace
