#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MiniJson.h"
#include "ToolRun.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramSearch.h"
#include "tools/common/FolderHost.h"
#include "versioninfo/PlatformVersionSource.h"
#include "versioninfo/VersionReading.h"

namespace fs = std::filesystem;

namespace {

// The real paneladd, from the temporary folder, with `arguments` already quoted; `as` runs it as
// another user (a command prefix).
ToolRun RunPanelAdd(const std::string& arguments, const std::string& as = "") {
  return RunShell("cd " + ShellQuote(fs::temp_directory_path().string()) + " && " + as + ShellQuote(PANELADD_EXE) +
                  " " + arguments + " 2>/dev/null");
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file and folder under `root`: contents and times, so that any change shows.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;
Snapshot Take(const fs::path& root) {
  Snapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    snapshot[fs::relative(entry.path(), root).string()] = {entry.is_regular_file() ? ReadBytes(entry.path()) : "dir",
                                                           entry.last_write_time()};
  }
  return snapshot;
}

// A launcher folder (Panel.ini, panels/) and, beside it, a folder of programs not yet in panels.
class Folder {
 public:
  explicit Folder(const std::string& name) {
    root_ = fs::temp_directory_path() / ("paneladd-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(Launcher() / "panels");
    fs::create_directories(Incoming());
  }
  ~Folder() {
    std::error_code ignored;
    fs::permissions(Launcher() / "Panel.ini", fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  fs::path Launcher() const { return root_ / "launcher"; }
  fs::path Incoming() const { return root_ / "incoming"; }
  fs::path Catalogue() const { return Launcher() / "Panel.ini"; }

  void WriteCatalogue(const std::string& bytes) const { std::ofstream(Catalogue(), std::ios::binary) << bytes; }
  // A fixture program under `name` in panels/, or in the incoming folder.
  void Program(const std::string& fixture, const std::string& name, bool inPanels) const {
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / (fixture + ".exe"),
                  (inPanels ? Launcher() / "panels" : Incoming()) / name);
  }

 private:
  fs::path root_;
};

// What the launcher starts for `model` and `label` in `folder`: its catalogue reader, its folder
// listing and its program search, paired by position as its version handler pairs them. "" when
// the model or the label is not offered, or nothing is found.
std::string LauncherStarts(const fs::path& folder, const std::u16string& model, const std::u16string& label) {
  FolderHost host(folder.u16string());
  TIni ini(CataloguePath(host), host, PlatformVersionSource());
  ini.GetSys();
  const auto& models = ini.Panel.Model;
  if (std::find(models.begin(), models.end(), model) == models.end()) return {};
  ini.Update(model);
  const TPanelini& panel = ini.Panel;
  const auto at = std::find(panel.FirmVer.begin(), panel.FirmVer.end(), label);
  const auto pair = PairAt(panel, static_cast<size_t>(at - panel.FirmVer.begin()));
  if (!pair.Complete()) return {};
  const std::u16string panels = (folder / "panels").u16string();
  PortableFolderListing listing;
  const auto names = listing.ListExecutables(panels);
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(), ignored);  // the listing made panels current
  const auto outcome = SearchProgram(PlatformVersionSource(), panels, names, *pair.softwName, *pair.verFile, false);
  return outcome.hit ? ToUtf8(names[*outcome.hit]) : std::string();
}

std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Catalogues with CR LF line ends, as the Windows profile functions write them.
const std::string kAlpha =
    "; Test catalogue\r\n[MODEL]\r\nSYS0=Alpha\r\n\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";
const std::string kAlphaWith20 = kAlpha + "FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n";
const std::string kAlphaGap = kAlpha + "FIRM2=1.5\r\nSOFT2=Configurator\r\nVERFILE2=2.1.5\r\n";
const std::string kGap =
    "[MODEL]\r\nSYS0=Alpha\r\nSYS2=Gamma\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
    "[PAN2]\r\nMOD=Gamma\r\nFIRM0=3.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n";
const std::u16string kCyrillic =
    u"; Каталог\r\n[MODEL]\r\nSYS0=Пульт\r\n[PAN0]\r\nMOD=Пульт\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";

struct Program {
  std::string fixture;
  std::string name;
  bool inPanels = true;
};

struct Case {
  std::string name;
  std::string catalogue;
  std::vector<Program> programs;  // the last one is the program added
  std::string model;
  std::string firm;
  std::string options;  // more of the command line: --copy, --force...
  int exitCode;
  std::string code;                  // "code" of the JSON answer; "" for none
  std::optional<std::string> after;  // the catalogue's bytes afterwards; nullopt: the whole folder unchanged
  std::string started;               // what the launcher starts afterwards for model and firm ("" nothing)
  std::function<void(const Json&)> check = nullptr;  // more about the JSON answer
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

const std::string kNewModel =
    "; Test catalogue\r\n[MODEL]\r\nSYS0=Alpha\r\nSYS1=Beta\r\n\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
    "[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n";
const std::string kGapClosed =
    "[MODEL]\r\nSYS0=Alpha\r\nSYS2=Gamma\r\nSYS1=Beta\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
    "[PAN2]\r\nMOD=Gamma\r\nFIRM0=3.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n"
    "[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n";
const std::string kNotOffered =
    "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n[PAN1]\r\nMOD=Beta\r\n";
const std::string kShort = kAlpha + "FIRM1=7.1\r\nSOFT1=Configurator\r\nVERFILE1=7.1\r\n";
const std::string kShadowForced = kAlpha + "FIRM1=3.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n";

const std::vector<Program> kBoth{{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}};

// One row per case: clang-format would put each field of a row on its own line.
// clang-format off
const std::vector<Case> kCases = {
    {"NewVersionOfAModel", kAlpha, kBoth, "Alpha", "2.0", "", 0, "", kAlphaWith20, "cfg30.exe"},
    // The comment and the blank line stay; the model gets the next SYS and a section at the end.
    {"NewModelCopiedIntoPanels", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe", false}}, "Beta", "1.0", "--copy", 0,
     "", kNewModel, "cfg30.exe"},
    // PAN1 is missing: the new section goes there, where the search stops, and Gamma's [PAN2] is
    // reached from now on.
    {"NewModelClosesAPanGap", kGap, kBoth, "Beta", "1.0", "", 0, "", kGapClosed, "cfg30.exe",
     [](const Json& answer) {
       ASSERT_EQ(answer["reachedNow"].array.size(), 1u);
       EXPECT_EQ(answer["reachedNow"][0].Str(), "PAN2");
     }},
    // Numbers 0 and 2 are used: the new version goes at 3, never over FIRM2.
    {"NewVersionAboveTheHighestNumber", kAlphaGap, kBoth, "Alpha", "2.0", "", 0, "",
     kAlphaGap + "FIRM3=2.0\r\nSOFT3=Configurator\r\nVERFILE3=3.0.0\r\n", "cfg30.exe"},
    {"SectionBeyondAGapRefused", kGap, kBoth, "Gamma", "4.0", "", 1, "section-unreachable", std::nullopt, ""},
    {"UnevenListsRefused", "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nFIRM1=1.1\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n",
     kBoth, "Alpha", "2.0", "", 1, "uneven-lists", std::nullopt, ""},
    {"DuplicateFirmRefused", kAlpha, kBoth, "Alpha", "1.0", "", 1, "duplicate-firm", std::nullopt, "cfg21.exe"},
    {"ModelCaseMismatchRefused", "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n",
     kBoth, "Alpha", "2.0", "", 1, "model-case-mismatch", std::nullopt, ""},
    // A section the model list does not offer is the model's: the model gets its SYS key.
    {"SectionNotOfferedYet", kNotOffered, kBoth, "Beta", "1.0", "", 0, "",
     "[MODEL]\r\nSYS0=Alpha\r\nSYS1=Beta\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
     "[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n",
     "cfg30.exe"},
    {"Utf16CatalogueStaysUtf16WithCrLf", Utf16(kCyrillic), {{"cfg21", "cfg21.exe"}, {"cyrillic", "cyrillic.exe"}},
     "Пульт", "5.0", "", 0, "", Utf16(kCyrillic + u"FIRM1=5.0\r\nSOFT1=Конфигуратор\r\nVERFILE1=5.0.0\r\n"), "cyrillic.exe"},
    {"AnsiCatalogueCannotHoldTheNameRefused", kAlpha, {{"cfg21", "cfg21.exe"}, {"cyrillic", "cyrillic.exe"}}, "Alpha", "5.0",
     "", 1, "not-storable", std::nullopt, ""},
    {"ReadOnlyCatalogueUnchanged", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe", false}}, "Alpha", "2.0", "--copy", 2,
     "catalogue-unwritable", std::nullopt, ""},
    // a30.exe holds the same program as cfg30.exe and comes first by name.
    {"ShadowedByAnotherProgramRefused", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "a30.exe"}, {"cfg30", "cfg30.exe"}}, "Alpha",
     "3.0", "", 1, "shadowed", std::nullopt, ""},
    {"ShadowedWrittenWithForce", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "a30.exe"}, {"cfg30", "cfg30.exe"}}, "Alpha", "3.0",
     "--force", 0, "", kShadowForced, "a30.exe", [](const Json& answer) { EXPECT_EQ(answer["shadowedBy"].Str(), "a30.exe"); }},
    // The same when the program is still to be copied: where its name would sort decides.
    {"ShadowedWhenCopiedRefused", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "a30.exe"}, {"cfg30", "cfg30.exe", false}}, "Alpha",
     "3.0", "--copy", 1, "shadowed", std::nullopt, ""},
    // Copied in, a21.exe would come before cfg21.exe, which the launcher starts for Alpha 1.0.
    {"NewProgramWouldTakeOverAnotherVersionRefused", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg21", "a21.exe", false}}, "Beta",
     "1.0", "--copy", 1, "takes-over", std::nullopt, ""},
    {"MakerMissingRefused", kAlpha, {{"acme", "acme.exe", false}}, "Alpha", "2.0", "--copy", 1, "no-maker", std::nullopt, ""},
    {"EmptyDescriptionRefused", kAlpha, {{"blank", "blank.exe", false}}, "Alpha", "2.0", "--copy", 1, "empty-description", std::nullopt, ""},
    {"NoTranslationRefused", kAlpha, {{"notrans", "notrans.exe", false}}, "Alpha", "2.0", "--copy", 1,
     "unreadable-version-block", std::nullopt, ""},
    {"NoVersionBlockRefused", kAlpha, {{"noblock", "noblock.exe", false}}, "Alpha", "2.0", "--copy", 1, "no-version-block",
     std::nullopt, ""},
    {"DescriptionEndingInABlankRefused", kAlpha, {{"padded", "padded.exe", false}}, "Alpha", "2.0", "--copy", 1,
     "not-storable", std::nullopt, ""},
    // The launcher compares the whole of a FileVersion shorter than five characters.
    {"ShortFileVersionWhole", kAlpha, {{"cfg21", "cfg21.exe"}, {"short", "short.exe", false}}, "Alpha", "7.1", "--copy", 0, "",
     kShort, "short.exe"},
    {"ProgramOutsidePanelsRefused", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe", false}}, "Alpha", "2.0", "", 1,
     "not-in-panels", std::nullopt, ""},
    {"DifferentFileOfThatNameRefused", kAlpha, {{"cfg21", "cfg30.exe"}, {"cfg30", "cfg30.exe", false}}, "Alpha", "2.0", "--copy",
     1, "different-file-in-panels", std::nullopt, ""},
    // A line break would end the value and start a line of its own.
    {"LabelWithALineBreakRefused", kAlpha, kBoth, "Alpha", "2.0\n[PAN9]", "", 1, "not-storable", std::nullopt, ""},
    // panels/cfg30.exe is a link to nothing, so the copy fails after the catalogue was written.
    {"CopyFailsCatalogueRestored", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe", false}}, "Alpha", "2.0", "--copy", 2,
     "copy-failed", kAlpha, "", [](const Json& answer) { EXPECT_FALSE(answer["written"].boolean); }},
    {"DryRunChangesNothing", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe", false}}, "Alpha", "2.0",
     "--copy --dry-run", 0, "", std::nullopt, ""},
};
// clang-format on

class PanelAdd : public testing::TestWithParam<Case> {};

TEST_P(PanelAdd, WritesWhatTheLauncherReadsOrNothing) {
  const Case& c = GetParam();
  Folder folder(c.name);
  folder.WriteCatalogue(c.catalogue);
  for (const auto& p : c.programs) folder.Program(p.fixture, p.name, p.inPanels);
  const Program& added = c.programs.back();
  const fs::path program = (added.inPanels ? folder.Launcher() / "panels" : folder.Incoming()) / added.name;
  if (c.name == "ReadOnlyCatalogueUnchanged")
    fs::permissions(folder.Catalogue(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  // Older times than "now", so that a write shows even within the clock's resolution.
  for (const auto& entry : fs::recursive_directory_iterator(folder.Launcher())) {
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  const Snapshot before = Take(folder.Launcher());
  // After the times are set: a link to nothing has none.
  if (c.name == "CopyFailsCatalogueRestored") fs::create_symlink("nowhere", folder.Launcher() / "panels" / "cfg30.exe");

  // Whether a file may be written is the system's to say, and it lets root write a read-only
  // file: that row runs as an ordinary user.
  const bool asUser = c.name == "ReadOnlyCatalogueUnchanged" && ::geteuid() == 0;
  const ToolRun run =
      RunPanelAdd(ShellQuote(folder.Launcher().string()) + " " + ShellQuote(program.string()) + " --model " +
                      ShellQuote(c.model) + " --firm " + ShellQuote(c.firm) + " --json " + c.options,
                  asUser ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "");

  EXPECT_EQ(run.status, c.exitCode) << run.out;
  Json answer;
  ASSERT_NO_THROW(answer = ParseJson(run.out)) << run.out;
  if (c.code.empty()) {
    EXPECT_TRUE(answer["code"].IsNull()) << run.out;
  } else {
    EXPECT_EQ(answer["code"].Str(), c.code) << run.out;
  }
  if (!c.after) {
    EXPECT_TRUE(Take(folder.Launcher()) == before) << "the folder changed";
  } else {
    EXPECT_EQ(ReadBytes(folder.Catalogue()), *c.after);
    // Nothing left behind by the write (a temporary file) beside the catalogue.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Launcher()), fs::directory_iterator()), 2);
  }
  if (answer["result"].Str() == "added") {
    EXPECT_TRUE(fs::exists(folder.Launcher() / "panels" / added.name));
    EXPECT_EQ(answer["check"]["models"][0]["name"].Str(), c.model);
  }
  if (c.check) c.check(answer);
  EXPECT_EQ(LauncherStarts(folder.Launcher(), FromUtf8(c.model), FromUtf8(c.firm)), c.started);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, PanelAdd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// The text answer: the lines added as a diff, then the model's table as panelcheck shows it.
TEST(PanelAddOutput, DiffThenTheModelsTable) {
  Folder folder("text");
  folder.WriteCatalogue(kAlpha);
  folder.Program("cfg21", "cfg21.exe", true);
  folder.Program("cfg30", "cfg30.exe", false);
  const std::string arguments = ShellQuote(folder.Launcher().string()) + " " +
                                ShellQuote((folder.Incoming() / "cfg30.exe").string()) +
                                " --model Alpha --firm 2.0 --copy";

  const ToolRun dry = RunPanelAdd(arguments + " --dry-run");
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find("@@ -7,3 +7,6 @@\n FIRM0=1.0\n SOFT0=Configurator\n VERFILE0=2.1.0\n"
                         "+FIRM1=2.0\n+SOFT1=Configurator\n+VERFILE1=3.0.0\n"),
            std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("Dry run: nothing was changed"), std::string::npos) << dry.out;
  EXPECT_EQ(dry.out.find("Models and versions"), std::string::npos) << dry.out;
  EXPECT_FALSE(fs::exists(folder.Launcher() / "panels" / "cfg30.exe"));

  const ToolRun done = RunPanelAdd(arguments);
  EXPECT_EQ(done.status, 0);
  EXPECT_NE(done.out.find("+FIRM1=2.0\n"), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("Models and versions\n"
                          "  MODEL  SECTION  VERSION  SOFTWARE      VERFILE  PROGRAM\n"
                          "  Alpha  PAN0     1.0      Configurator  2.1.0    cfg21.exe\n"
                          "                  2.0      Configurator  3.0.0    cfg30.exe\n"),
            std::string::npos)
      << done.out;
  EXPECT_EQ(done.out.find('\x1b'), std::string::npos) << "colour on a pipe";

  // Once more: now a duplicate, refused on standard error with nothing on standard output.
  const ToolRun again = RunPanelAdd(arguments);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "");
}

TEST(PanelAddCommandLine, HelpAndUsageErrors) {
  const ToolRun help = RunPanelAdd("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: paneladd FOLDER PROGRAM --model NAME --firm LABEL"), std::string::npos);
  for (const char* bad :
       {"", "folder", "folder program.exe --firm 1.0", "folder program.exe --model A",
        "folder program.exe --model '' --firm 1.0", "folder program.exe --model A --firm 1.0 --frobnicate",
        "folder program.exe extra --model A --firm 1.0", "folder program.exe --model A --firm"}) {
    const ToolRun run = RunPanelAdd(bad);
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.out, "") << bad;
  }
  EXPECT_EQ(RunPanelAdd("/nonexistent/paneladd/folder x.exe --model=A --firm=1.0").status, 2);
}

TEST(PanelAddCommandLine, MissingCatalogueOrProgramIsAnIoError) {
  Folder folder("io");
  folder.Program("cfg30", "cfg30.exe", true);
  const std::string program = ShellQuote((folder.Launcher() / "panels" / "cfg30.exe").string());
  const ToolRun noCatalogue =
      RunPanelAdd(ShellQuote(folder.Launcher().string()) + " " + program + " --model A --firm 1 --json");
  EXPECT_EQ(noCatalogue.status, 2);
  EXPECT_EQ(ParseJson(noCatalogue.out)["code"].Str(), "catalogue-missing");
  EXPECT_FALSE(fs::exists(folder.Catalogue()));

  folder.WriteCatalogue(kAlpha);
  const ToolRun noProgram =
      RunPanelAdd(ShellQuote(folder.Launcher().string()) + " " + ShellQuote((folder.Incoming() / "gone.exe").string()) +
                  " --model A --firm 1 --json");
  EXPECT_EQ(noProgram.status, 2);
  EXPECT_EQ(ParseJson(noProgram.out)["code"].Str(), "program-missing");
  EXPECT_EQ(ReadBytes(folder.Catalogue()), kAlpha);
}

}  // namespace
