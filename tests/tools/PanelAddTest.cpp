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
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LauncherView.h"
#include "MiniJson.h"
#include "ToolRun.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "launcher/PortableFolderListing.h"
#include "launcher/ProgramSearch.h"
#include "tests/support/AnyUserProgram.h"
#include "tools/common/FolderHost.h"
#include "versioninfo/PlatformVersionSource.h"
#include "versioninfo/VersionReading.h"

namespace fs = std::filesystem;

namespace {

// The real paneladd, from the temporary folder, with `arguments` already quoted; `as` runs it as
// another user (a command prefix).
ToolRun RunPanelAdd(const std::string& arguments, const std::string& as = "") {
  // As another user: a copy that any user may run, wherever the build tree lies.
  const std::string program = as.empty() ? PANELADD_EXE : ProgramAnyUserMayRun(PANELADD_EXE);
  return RunShell("cd " + ShellQuote(fs::temp_directory_path().string()) + " && " + as + ShellQuote(program) + " " +
                  arguments + " 2>/dev/null");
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

// A run's exit status and its JSON answer, whose problem code is `code` ("": none).
void ExpectAnswer(const ToolRun& run, int exitCode, const std::string& code, Json& answer) {
  EXPECT_EQ(run.status, exitCode) << run.out;
  ASSERT_NO_THROW(answer = ParseJson(run.out)) << run.out;
  if (code.empty()) {
    EXPECT_TRUE(answer["code"].IsNull()) << run.out;
  } else {
    EXPECT_EQ(answer["code"].Str(), code) << run.out;
  }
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
  std::string Run(const std::string& arguments) const { return ShellQuote(Launcher().string()) + " " + arguments; }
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
  std::optional<std::string> catalogue;  // nullopt: no Panel.ini
  std::vector<Program> programs;         // the last one is the program added
  std::string model;
  std::string firm;
  std::string options;  // more of the command line: --copy, --force...
  int exitCode;
  std::string code;                  // "code" of the JSON answer; "" for none
  std::optional<std::string> after;  // the catalogue's bytes afterwards; nullopt: the whole folder unchanged
                                     // (a copied program aside)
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
const std::string kAlphaLabels =
    "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=V1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";
const std::string kShadowForced = kAlpha + "FIRM1=3.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n";

const std::vector<Program> kBoth{{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}};

// At the launcher's limits: Alpha's version at number 99; a hundred sections PAN0 to PAN99, each
// with its model; a hundred models SYS0 to SYS99.
const std::string kAtNumber99 =
    "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM99=1.0\r\nSOFT99=Configurator\r\nVERFILE99=2.1.0\r\n";
std::string HundredSections() {
  std::string text = "[MODEL]\r\n";
  for (int k = 0; k < 100; ++k) text += "SYS" + std::to_string(k) + "=M" + std::to_string(k) + "\r\n";
  for (int k = 0; k < 100; ++k) {
    text += "[PAN" + std::to_string(k) + "]\r\nMOD=M" + std::to_string(k) +
            "\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";
  }
  return text;
}
std::string HundredModels() {
  std::string text = "[MODEL]\r\n";
  for (int k = 0; k < 100; ++k) text += "SYS" + std::to_string(k) + "=M" + std::to_string(k) + "\r\n";
  return text + "[PAN0]\r\nMOD=M0\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";
}

// `text` in UTF-16LE, as some editors and scripts save it: no byte-order mark.
std::string Utf16WithoutBom(const std::string& text) {
  std::string out;
  for (const char c : text) out += std::string{c, '\0'};
  return out;
}

// One row per case: clang-format would put each field of a row on its own line.
// clang-format off
const std::vector<Case> kCases = {
    {"NewVersionOfAModel", kAlpha, kBoth, "Alpha", "2.0", "", 0, "", kAlphaWith20, "cfg30.exe"},
    // The comment and the blank line stay; the model gets the next SYS and a section at the end.
    {"NewModelCopiedIntoPanels", kAlpha, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe", false}}, "Beta", "1.0", "--copy --new-model", 0,
     "", kNewModel, "cfg30.exe"},
    // PAN1 is missing: the new section goes there, where the search stops, and Gamma's [PAN2] is
    // reached from now on.
    {"NewModelClosesAPanGap", kGap, kBoth, "Beta", "1.0", "--new-model", 0, "", kGapClosed, "cfg30.exe",
     [](const Json& answer) {
       ASSERT_EQ(answer["reachedNow"].array.size(), 1u);
       EXPECT_EQ(answer["reachedNow"][0].Str(), "PAN2");
     }},
    // Numbers 0 and 2 are used: the new version goes at 3, never over FIRM2.
    {"NewVersionAboveTheHighestNumber", kAlphaGap, kBoth, "Alpha", "2.0", "", 0, "",
     kAlphaGap + "FIRM3=2.0\r\nSOFT3=Configurator\r\nVERFILE3=3.0.0\r\n", "cfg30.exe"},
    {"SectionBeyondAGapRefused", kGap, kBoth, "Gamma", "4.0", "", 1, "section-unreachable", std::nullopt, ""},
    {"UnevenListsRefused", "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nFIRM1=1.1\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n",
     kBoth, "Alpha", "2.0", "", 1, "version-unpaired", std::nullopt, ""},
    // The launcher reads no FIRM100, PAN100 or SYS100.
    {"SectionFullRefused", kAtNumber99, kBoth, "Alpha", "2.0", "", 1, "section-full", std::nullopt, ""},
    {"NoFreeSectionRefused", HundredSections(), kBoth, "Beta", "1.0", "--new-model", 1, "no-free-section", std::nullopt, ""},
    {"ModelListFullRefused", HundredModels(), kBoth, "Beta", "1.0", "--new-model", 1, "model-list-full", std::nullopt, ""},
    {"DuplicateFirmRefused", kAlpha, kBoth, "Alpha", "1.0", "", 1, "duplicate-firm", std::nullopt, "cfg21.exe"},
    {"ModelCaseMismatchRefused", "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n",
     kBoth, "Alpha", "2.0", "", 1, "model-case-mismatch", std::nullopt, ""},
    // A section the model list does not offer is the model's: the model gets its SYS key.
    {"SectionNotOfferedYet", kNotOffered, kBoth, "Beta", "1.0", "--new-model", 0, "",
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
     "1.0", "--copy --new-model", 1, "takes-over", std::nullopt, ""},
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
    // A name the catalogue does not offer is a new model only with --new-model; the refusal names
    // the models nearest to it.
    // Saved as UTF-16 without a byte-order mark, the catalogue reads as no model: refused in
    // panelcheck's words, and left as it was.
    {"Utf16WithoutBomRefused", Utf16WithoutBom(kAlpha), kBoth, "Alpha", "2.0", "", 1, "utf16-without-bom", std::nullopt, "",
     [](const Json& answer) {
       EXPECT_EQ(answer["message"].Str().rfind("The catalogue is saved as UTF-16 (little-endian) without a byte-order mark", 0), 0u)
           << answer["message"].Str();
     }},
    // Numbers move up by their digits: an allow comment stays above the entry it was written for.
    {"AllowCommentStaysWithItsEntryWhenNumbersMoveUp",
     kAlpha + "; panelcheck: allow program-several-versions\r\nFIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n", kBoth,
     "Alpha", "2.0 EU", "--before 2.0", 0, "",
     kAlpha + "; panelcheck: allow program-several-versions\r\nFIRM2=2.0\r\nSOFT2=Configurator\r\nVERFILE2=3.0.0\r\n"
              "FIRM1=2.0 EU\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n",
     "cfg30.exe", [](const Json& answer) {
       const auto& findings = answer["check"]["findings"].array;
       ASSERT_EQ(findings.size(), 1u);
       EXPECT_EQ(findings[0]["code"].Str(), "program-several-versions");
       EXPECT_TRUE(findings[0]["accepted"].boolean);
     }},
    // It leads with the near name, and says what --new-model would make of it.
    {"UnknownModelRefused", kNewModel, kBoth, "Alfa", "2.0", "", 1, "unknown-model", std::nullopt, "",
     [](const Json& answer) {
       const std::string message = answer["message"].Str();
       EXPECT_EQ(message.rfind("Did you mean \"Alpha\"? The catalogue offers no model \"Alfa\"", 0), 0u) << message;
       EXPECT_NE(message.find("--new-model would add \"Alfa\" as a second model beside \"Alpha\""), std::string::npos) << message;
     }},
    {"UnknownModelWithNothingNearRefused", kNewModel, kBoth, "Gamma Ray", "2.0", "", 1, "unknown-model", std::nullopt, "",
     [](const Json& answer) { EXPECT_EQ(answer["message"].Str().find("Did you mean"), std::string::npos) << answer["message"].Str(); }},
    // Given after that hint, --new-model makes the second model, and panelcheck's warning about the
    // two names comes with the result.
    {"NearModelAddedWithNewModelAndTheWarning", kNewModel, kBoth, "Alfa", "2.0", "--new-model", 0, "",
     kNewModel.substr(0, kNewModel.find("SYS1=Beta\r\n") + 11) + "SYS2=Alfa\r\n" +
         kNewModel.substr(kNewModel.find("SYS1=Beta\r\n") + 11) + "[PAN2]\r\nMOD=Alfa\r\nFIRM0=2.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n",
     "cfg30.exe", [](const Json& answer) {
       // cfg30.exe now serves Beta 1.0 too: said as panelcheck says it.
       const auto& findings = answer["check"]["findings"].array;
       ASSERT_EQ(findings.size(), 2u);
       EXPECT_EQ(findings[0]["code"].Str(), "near-model-names");
       EXPECT_EQ(findings[0]["line"].number, 5);
       EXPECT_EQ(findings[1]["code"].Str(), "program-several-versions");
       EXPECT_EQ(findings[1]["message"].Str(),
                 "cfg30.exe is the program the launcher starts for several versions: \"Beta 1.0\" and \"Alfa 2.0\"");
     }},
    // Differing only in blanks or case is a typo even with --new-model: the launcher would offer both.
    {"ModelDifferingInBlanksRefused", kNewModel, kBoth, "Al pha", "2.0", "--new-model", 1, "similar-model", std::nullopt, ""},
    {"ModelDifferingInCaseRefused", kNewModel, kBoth, "BETA", "2.0", "", 1, "similar-model", std::nullopt, ""},
    // A new label is what paneladd is for; one that differs from the model's only in case is refused.
    {"LabelDifferingInCaseRefused", kAlphaLabels, kBoth, "Alpha", "v1.0", "", 1, "similar-firm", std::nullopt, "",
     [](const Json& answer) { EXPECT_NE(answer["message"].Str().find("\"V1.0\""), std::string::npos); }},
    {"NewLabelOfAModelAdded", kAlphaLabels, kBoth, "Alpha", "V3.0", "", 0, "",
     kAlphaLabels + "FIRM1=V3.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n", "cfg30.exe"},
    // The same command twice: the second finds its entry there, and its program started for it.
    {"WhatIsThereAlreadyIsNoError", kAlphaWith20, kBoth, "Alpha", "2.0", "", 0, "already-there", std::nullopt, "cfg30.exe",
     [](const Json& answer) { EXPECT_EQ(answer["result"].Str(), "already"); }},
    {"WhatIsThereAlreadyCopiedIsNoError", kAlphaWith20, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"cfg30", "cfg30.exe", false}},
     "Alpha", "2.0", "--copy", 0, "already-there", std::nullopt, "cfg30.exe"},
    // The label is there for other values: that is no repetition.
    {"SameLabelOtherProgramRefused", kAlphaWith20, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"short", "short.exe", false}},
     "Alpha", "2.0", "--copy", 1, "duplicate-firm", std::nullopt, "cfg30.exe"},
    {"NoCatalogueRefused", std::nullopt, kBoth, "Alpha", "1.0", "", 1, "catalogue-missing", std::nullopt, "",
     [](const Json& answer) { EXPECT_NE(answer["message"].Str().find("--new-model"), std::string::npos); }},
    // Started with --new-model: UTF-8 with a byte-order mark, CR LF line ends.
    {"NoCatalogueStartedWithNewModel", std::nullopt, kBoth, "Beta", "1.0", "--new-model", 0, "",
     "\xEF\xBB\xBF[MODEL]\r\nSYS0=Beta\r\n[PAN0]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n",
     "cfg30.exe", [](const Json& answer) { EXPECT_TRUE(answer["newCatalogue"].boolean); }},
    {"NoCatalogueStartedWithANameOutsideAscii", std::nullopt, {{"cyrillic", "cyrillic.exe", false}}, "Пульт", "5.0", "--new-model --copy", 0, "",
     "\xEF\xBB\xBF[MODEL]\r\nSYS0=Пульт\r\n[PAN0]\r\nMOD=Пульт\r\nFIRM0=5.0\r\nSOFT0=Конфигуратор\r\nVERFILE0=5.0.0\r\n",
     "cyrillic.exe"},
    // FileVersions 3.0.00.1 and 3.0.04.2 both begin "3.0.0": the refusal says that the launcher
    // cannot tell them apart, and that renaming does not help when the other serves a version.
    {"ShadowedByAnEarlierBuildExplained", kAlphaWith20, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"cfg30b", "cfg30b.exe", false}},
     "Alpha", "3.0", "--copy", 1, "shadowed", std::nullopt, "", [](const Json& answer) {
       const std::string message = answer["message"].Str();
       for (const char* part : {"\"3.0.00.1\"", "\"3.0.04.2\"", "only the first 5 characters", "cannot tell them apart",
                                "cfg30.exe is the program the launcher starts for \"Alpha 2.0\" now", "Renaming one only changes"}) {
         EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
       }
     }},
    {"TakesOverAnIndistinguishableBuildExplained", kAlphaWith20, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"cfg30b", "a30b.exe", false}},
     "Alpha", "3.0", "--copy", 1, "takes-over", std::nullopt, "", [](const Json& answer) {
       const std::string message = answer["message"].Str();
       EXPECT_NE(message.find("only the first 5 characters"), std::string::npos) << message;
       EXPECT_EQ(message.find("Rename"), std::string::npos) << message;
     }},
    // An identical copy under a new label: the advice is the program already there, with the
    // command, whether the copy would come after it by name or before it.
    {"IdenticalCopyAdvisesTheProgramThere", kAlphaWith20, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"cfg30", "cfg30copy.exe", false}},
     "Alpha", "2.0 EU", "--copy", 1, "shadowed", std::nullopt, "", [](const Json& answer) {
       const std::string message = answer["message"].Str();
       const std::string folder = answer["folder"].Str();
       EXPECT_EQ(message.rfind("cfg30copy.exe is an identical copy of cfg30.exe, which is in panels already", 0), 0u) << message;
       EXPECT_NE(message.find("add the program already there: paneladd \"" + folder + "\" \"" + folder +
                              "/panels/cfg30.exe\" --model \"Alpha\" --firm \"2.0 EU\""), std::string::npos) << message;
       EXPECT_EQ(message.find("rebuild"), std::string::npos) << message;
     }},
    {"IdenticalCopyFirstByNameAdvisesTheProgramThere", kAlphaWith20, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"cfg30", "a30.exe", false}},
     "Alpha", "2.0 EU", "--copy", 1, "takes-over", std::nullopt, "", [](const Json& answer) {
       const std::string message = answer["message"].Str();
       EXPECT_NE(message.find("a30.exe is an identical copy of cfg30.exe, which is in panels already"), std::string::npos) << message;
       EXPECT_NE(message.find("/panels/cfg30.exe\" --model \"Alpha\" --firm \"2.0 EU\""), std::string::npos) << message;
       EXPECT_EQ(message.find("rebuild"), std::string::npos) << message;
     }},
};
// clang-format on

class PanelAdd : public testing::TestWithParam<Case> {};

TEST_P(PanelAdd, WritesWhatTheLauncherReadsOrNothing) {
  const Case& c = GetParam();
  Folder folder(c.name);
  if (c.catalogue) folder.WriteCatalogue(*c.catalogue);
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

  Json answer;
  ASSERT_NO_FATAL_FAILURE(ExpectAnswer(run, c.exitCode, c.code, answer));
  if (!c.after) {
    EXPECT_TRUE(Take(folder.Launcher()) == before) << "the folder changed";
  } else {
    EXPECT_EQ(ReadBytes(folder.Catalogue()), *c.after);
    // Beside the catalogue: the old one kept as Panel.ini.bak and the record --undo reads, after a
    // write (a new catalogue has no old one); nothing after a write undone; never a temporary file.
    const bool written = c.after != c.catalogue;
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.Launcher())) files.insert(entry.path().filename().string());
    std::set<std::string> expected{"Panel.ini", "panels"};
    if (written) expected.insert("Panel.ini.undo");
    // A failed copy gives the catalogue its old content back and forgets the undo record.
    if (c.catalogue && (written || c.name == "CopyFailsCatalogueRestored")) expected.insert("Panel.ini.bak");
    EXPECT_EQ(files, expected);
    if (c.catalogue) {
      EXPECT_EQ(ReadBytes(folder.Launcher() / "Panel.ini.bak"), *c.catalogue);
    }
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

  EXPECT_NE(done.out.find("Undo: " + (folder.Launcher() / "Panel.ini.bak").string()), std::string::npos) << done.out;

  // Once more: it is there already, which is said, and no error.
  const ToolRun again = RunPanelAdd(arguments);
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("already offers version \"2.0\""), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("Nothing was changed."), std::string::npos) << again.out;
}

// A context line of any length is shown cut to a readable width, marked; the lines added or taken
// out whole. Adding, taking out and undoing all show their change so.
TEST(PanelAddOutput, LongContextLinesAreCut) {
  Folder folder("long-lines");
  const std::string note = "NOTE=" + std::string(5000, 'n');
  const std::string comment = "; " + std::string(5000, 'c');
  folder.WriteCatalogue(kAlpha + note + "\r\n" + comment + "\r\n");
  folder.Program("cfg30", "cfg30.exe", true);
  const std::string launcher = ShellQuote(folder.Launcher().string());
  const std::string add =
      launcher + " " + ShellQuote((folder.Launcher() / "panels" / "cfg30.exe").string()) + " --model Alpha --firm 2.0";
  const std::string lines = "FIRM1=2.0\n?SOFT1=Configurator\n?VERFILE1=3.0.0\n ";
  const auto shown = [&](char sign) {
    std::string change = lines;
    std::replace(change.begin(), change.end(), '?', sign);
    return " " + note.substr(0, 200) + " [... cut]\n" + sign + change + comment.substr(0, 200) + " [... cut]\n";
  };

  const ToolRun dry = RunPanelAdd(add + " --dry-run");
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find(shown('+')), std::string::npos) << dry.out;
  EXPECT_LT(dry.out.size(), 2000u);

  ASSERT_EQ(RunPanelAdd(add).status, 0);
  const ToolRun remove = RunPanelAdd(launcher + " --remove --model Alpha --firm 2.0 --dry-run");
  EXPECT_EQ(remove.status, 0);
  EXPECT_NE(remove.out.find(shown('-')), std::string::npos) << remove.out;
  EXPECT_LT(remove.out.size(), 2000u);

  const ToolRun undo = RunPanelAdd(launcher + " --undo");
  EXPECT_EQ(undo.status, 0);
  EXPECT_NE(undo.out.find(shown('-')), std::string::npos) << undo.out;
  EXPECT_LT(undo.out.size(), 2000u);
}

TEST(PanelAddCommandLine, HelpAndUsageErrors) {
  const ToolRun help = RunPanelAdd("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: paneladd FOLDER PROGRAM --model NAME --firm LABEL"), std::string::npos);
  for (const char* bad :
       {"", "folder", "folder program.exe --firm 1.0", "folder program.exe --model A",
        "folder program.exe --model '' --firm 1.0", "folder program.exe --model A --firm 1.0 --frobnicate",
        "folder program.exe extra --model A --firm 1.0", "folder program.exe --model A --firm",
        "folder --remove --model A", "folder program.exe --remove --model A --firm 1.0",
        "folder --remove --model A --firm 1.0 --copy", "folder --undo --model A", "folder --undo --remove", "--undo",
        "folder extra --undo"}) {
    const ToolRun run = RunPanelAdd(bad);
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.out, "") << bad;
  }
  EXPECT_EQ(RunPanelAdd("/nonexistent/paneladd/folder x.exe --model=A --firm=1.0").status, 2);
}

TEST(PanelAddCommandLine, MissingProgramIsAnIoError) {
  Folder folder("io");
  folder.Program("cfg30", "cfg30.exe", true);
  folder.WriteCatalogue(kAlpha);
  const ToolRun noProgram =
      RunPanelAdd(ShellQuote(folder.Launcher().string()) + " " + ShellQuote((folder.Incoming() / "gone.exe").string()) +
                  " --model A --firm 1 --json");
  EXPECT_EQ(noProgram.status, 2);
  EXPECT_EQ(ParseJson(noProgram.out)["code"].Str(), "program-missing");
  EXPECT_EQ(ReadBytes(folder.Catalogue()), kAlpha);
}

// --remove: the catalogue's bytes afterwards, and everything the launcher offers and starts,
// which must be what it was less the version (and the model with its last).
const std::string kThree =
    "; Alpha has three versions\r\n[MODEL]\r\nSYS0=Alpha\r\nSYS1=Beta\r\nSYS2=Gamma\r\n\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
    "FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n"
    "FIRM2=3.0\r\nSOFT2=Configurator\r\nVERFILE2=7.1\r\n\r\n"
    "[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n\r\n"
    "; Gamma's section\r\n[PAN2]\r\nMOD=Gamma\r\nFIRM0=7.1\r\nSOFT0=Configurator\r\nVERFILE0=7.1\r\n";
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
// Alpha's versions 1.0, 2.0, 3.0 as they read once one has gone.
const std::string kAlphaVersionsNamed =
    "FIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\nFIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n"
    "FIRM2=3.0\r\nSOFT2=Configurator\r\nVERFILE2=7.1\r\n";
const std::string kGapBehind =
    "[MODEL]\r\nSYS0=Alpha\r\nSYS1=Beta\r\nSYS3=Delta\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
    "[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n"
    "[PAN3]\r\nMOD=Delta\r\nFIRM0=7.1\r\nSOFT0=Configurator\r\nVERFILE0=7.1\r\n";
const std::u16string kUtf16Three =
    u"[MODEL]\r\nSYS0=Пульт\r\n[PAN0]\r\nMOD=Пульт\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
    u"FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n";

struct RemoveCase {
  std::string name;
  std::string catalogue;
  std::string model;
  std::string firm;
  int exitCode;
  std::string code;                  // "" for none
  std::optional<std::string> after;  // nullopt: unchanged
};

std::ostream& operator<<(std::ostream& out, const RemoveCase& c) { return out << c.name; }

// clang-format off
const std::vector<RemoveCase> kRemoveCases = {
    {"FirstVersion", kThree, "Alpha", "1.0", 0, "",
     Replaced(kThree, kAlphaVersionsNamed, "FIRM0=2.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\nFIRM1=3.0\r\nSOFT1=Configurator\r\nVERFILE1=7.1\r\n")},
    {"MiddleVersion", kThree, "Alpha", "2.0", 0, "",
     Replaced(kThree, kAlphaVersionsNamed, "FIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\nFIRM1=3.0\r\nSOFT1=Configurator\r\nVERFILE1=7.1\r\n")},
    {"LastVersion", kThree, "Alpha", "3.0", 0, "",
     Replaced(kThree, "FIRM2=3.0\r\nSOFT2=Configurator\r\nVERFILE2=7.1\r\n", "")},
    // Beta's only version: SYS1 and [PAN1] go, and [PAN2] becomes [PAN1], so that the search
    // still reaches Gamma (SYS numbers may have gaps; PAN numbers may not). The comment before
    // Gamma's section stays.
    {"LastOfAModelInTheMiddle", kThree, "Beta", "1.0", 0, "",
     Replaced(Replaced(Replaced(kThree, "SYS1=Beta\r\n", ""),
                       "[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n\r\n", ""),
              "[PAN2]", "[PAN1]")},
    {"LastOfTheLastModel", kThree, "Gamma", "7.1", 0, "",
     Replaced(Replaced(kThree, "SYS2=Gamma\r\n", ""),
              "[PAN2]\r\nMOD=Gamma\r\nFIRM0=7.1\r\nSOFT0=Configurator\r\nVERFILE0=7.1\r\n", "")},
    // Delta lies behind a gap and stays there: offered, never found, as before.
    {"SectionsBehindAGapKeepTheirNumbers", kGapBehind, "Alpha", "1.0", 0, "",
     Replaced(Replaced(Replaced(kGapBehind, "SYS0=Alpha\r\n", ""),
                       "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n", ""),
              "[PAN1]", "[PAN0]")},
    {"Utf16NumbersRewritten", Utf16(kUtf16Three), "Пульт", "1.0", 0, "",
     Utf16(u"[MODEL]\r\nSYS0=Пульт\r\n[PAN0]\r\nMOD=Пульт\r\nFIRM0=2.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n")},
    // An allow comment goes with the version below it, and stays above the one that moves up.
    {"AllowCommentsGoWithTheirVersion",
     Replaced(Replaced(kThree, "FIRM1=2.0", "; panelcheck: allow program-several-versions\r\nFIRM1=2.0"), "FIRM2=3.0",
              "; A comment of the site's own\r\n; panelcheck: allow program-shadowed\r\nFIRM2=3.0"),
     "Alpha", "2.0", 0, "",
     Replaced(kThree, kAlphaVersionsNamed,
              "FIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n; A comment of the site's own\r\n"
              "; panelcheck: allow program-shadowed\r\nFIRM1=3.0\r\nSOFT1=Configurator\r\nVERFILE1=7.1\r\n")},
    {"UnknownModelRefused", kThree, "beta", "1.0", 1, "unknown-model", std::nullopt},
    {"UnknownVersionRefused", kThree, "Alpha", "4.0", 1, "unknown-firm", std::nullopt},
    // FIRM2 is paired with SOFT1 and VERFILE1: which keys are the version is not clear.
    {"MispairedRefused", "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
     "FIRM2=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n", "Alpha", "2.0", 1, "mispaired", std::nullopt},
    // A second [PAN2] is never read; renumbering would bring it to light.
    {"DuplicateSectionRefused", kThree + "[PAN2]\r\nMOD=Hidden\r\n", "Beta", "1.0", 1, "duplicate-section", std::nullopt},
    // Taking out the version that has no values mends the model; another is refused while it stays.
    {"RemovingTheBrokenVersionMendsTheModel", kAlpha + "FIRM1=1.1\r\n", "Alpha", "1.1", 0, "", kAlpha},
    {"RemovalThatMendsNothingRefused", kAlpha + "FIRM1=1.1\r\n", "Alpha", "1.0", 1, "version-unpaired", std::nullopt},
    {"DuplicateKeyRefused", Replaced(kThree, "VERFILE2=7.1\r\n", "VERFILE2=7.1\r\nFIRM2=hidden\r\n"), "Alpha", "1.0", 1,
     "duplicate-key", std::nullopt},
};
// clang-format on

class PanelRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(PanelRemove, TakesOutTheVersionAndChangesNothingElse) {
  const RemoveCase& c = GetParam();
  Folder folder("remove-" + c.name);
  folder.WriteCatalogue(c.catalogue);
  folder.Program("cfg21", "cfg21.exe", true);
  folder.Program("cfg30", "cfg30.exe", true);
  folder.Program("short", "short.exe", true);
  const std::vector<std::string> before = LauncherView(folder.Launcher());

  const ToolRun run =
      RunPanelAdd(folder.Run("--remove --model " + ShellQuote(c.model) + " --firm " + ShellQuote(c.firm) + " --json"));
  Json answer;
  ASSERT_NO_FATAL_FAILURE(ExpectAnswer(run, c.exitCode, c.code, answer));
  EXPECT_EQ(ReadBytes(folder.Catalogue()), c.after.value_or(c.catalogue));

  std::vector<std::string> expected = before;
  if (c.after) {
    const std::string prefix = c.model + "|" + c.firm + "|";
    std::erase_if(expected, [&](const std::string& line) { return line.starts_with(prefix); });
    EXPECT_EQ(ReadBytes(folder.Launcher() / "Panel.ini.bak"), c.catalogue);
  } else {
    EXPECT_FALSE(fs::exists(folder.Launcher() / "Panel.ini.bak"));
  }
  EXPECT_EQ(LauncherView(folder.Launcher()), expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, PanelRemove, testing::ValuesIn(kRemoveCases),
                         [](const testing::TestParamInfo<RemoveCase>& param) { return param.param.name; });

// A model whose entries are wrong is refused with panelcheck's own finding: its code, its words and
// its line.
TEST(PanelAddRules, BrokenModelRefusedInPanelchecksWords) {
  const struct {
    std::string name;
    std::string catalogue;
    std::string code;
  } cases[] = {
      {"unpaired", kAlpha + "FIRM1=1.1\r\n", "version-unpaired"},
      // FIRM0 takes SOFT1 and VERFILE1, FIRM1 has none left.
      {"mispaired",
       "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nFIRM1=1.1\r\nSOFT1=Configurator\r\nVERFILE1=2.1.0\r\n",
       "mispaired"},
      {"too-long", Replaced(kAlpha, "VERFILE0=2.1.0", "VERFILE0=2.1.05"), "verfile-too-long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder("rules-" + c.name);
    folder.WriteCatalogue(c.catalogue);
    folder.Program("cfg21", "cfg21.exe", true);
    folder.Program("cfg30", "cfg30.exe", true);
    const ToolRun check = RunShell(ShellQuote(PANELCHECK_EXE) + " --json " + ShellQuote(folder.Launcher().string()));
    Json report;
    ASSERT_NO_THROW(report = ParseJson(check.out)) << check.out;
    const Json* finding = nullptr;
    for (const auto& f : report["findings"].array) {
      if (f["code"].Str() == c.code) finding = &f;
    }
    ASSERT_NE(finding, nullptr) << check.out;

    const std::string before = ReadBytes(folder.Catalogue());
    const ToolRun add = RunPanelAdd(folder.Run(ShellQuote((folder.Launcher() / "panels" / "cfg30.exe").string()) +
                                               " --model Alpha --firm 2.0 --json"));
    Json answer;
    ASSERT_NO_FATAL_FAILURE(ExpectAnswer(add, 1, c.code, answer));
    const std::string expected = "Line " + std::to_string(static_cast<long long>((*finding)["line"].number)) + " of " +
                                 folder.Catalogue().string() + ": " + (*finding)["message"].Str() + "; ";
    EXPECT_EQ(answer["message"].Str().substr(0, expected.size()), expected);
    EXPECT_EQ(ReadBytes(folder.Catalogue()), before);
  }
}

// What the site accepts in the catalogue, panelcheck counts as nothing, and so does paneladd.
TEST(PanelAddRules, AcceptedFindingIsNoReasonToRefuse) {
  Folder folder("rules-accepted");
  folder.WriteCatalogue(Replaced(kAlpha, "VERFILE0=2.1.0", "; panelcheck: allow verfile-too-long\r\nVERFILE0=2.1.05"));
  folder.Program("cfg21", "cfg21.exe", true);
  folder.Program("cfg30", "cfg30.exe", true);
  const ToolRun add = RunPanelAdd(folder.Run(ShellQuote((folder.Launcher() / "panels" / "cfg30.exe").string()) +
                                             " --model Alpha --firm 2.0 --json"));
  Json answer;
  ASSERT_NO_FATAL_FAILURE(ExpectAnswer(add, 0, "", answer));
  EXPECT_TRUE(answer["written"].boolean);
}

// --undo after a write: the catalogue as it was before, when nothing changed it since; otherwise
// refused with the reason, and nothing changes.
struct UndoCase {
  std::string name;
  std::optional<std::string> catalogue;  // before the write; nullopt: none (--new-model starts one)
  std::string write;                     // the paneladd command line after FOLDER; "" none
  std::function<void(const Folder&)> meanwhile;
  int exitCode;
  std::string code;
};

std::ostream& operator<<(std::ostream& out, const UndoCase& c) { return out << c.name; }

const std::string kAddCfg30 = "panels/cfg30.exe --model Alpha --firm 2.0";

// What may happen between the write and the undo.
void EditCatalogue(const Folder& folder) { folder.WriteCatalogue(kAlphaWith20 + "; edited\r\n"); }
void EditBackup(const Folder& folder) {
  std::ofstream(folder.Launcher() / "Panel.ini.bak", std::ios::binary) << kAlphaGap;
}
void AddRefused(const Folder& folder) {
  RunPanelAdd(folder.Run(ShellQuote((folder.Launcher() / "panels/cfg30.exe").string()) + " --model Alfa --firm 3.0"));
}

// clang-format off
const std::vector<UndoCase> kUndoCases = {
    {"AddUndone", kAlpha, kAddCfg30, nullptr, 0, ""},
    {"RemoveUndone", kAlphaWith20, "--remove --model Alpha --firm 1.0", nullptr, 0, ""},
    {"NewCatalogueRemoved", std::nullopt, "panels/cfg30.exe --model Beta --firm 1.0 --new-model", nullptr, 0, ""},
    {"ChangedSinceRefused", kAlpha, kAddCfg30, EditCatalogue, 1, "changed-since"},
    {"BackupChangedRefused", kAlpha, kAddCfg30, EditBackup, 1, "backup-changed"},
    {"NoWriteNothingToUndo", kAlpha, "", nullptr, 1, "nothing-to-undo"},
    // A refused add writes nothing and forgets nothing: the add before it is still undone.
    {"RefusedWriteLeavesTheUndo", kAlpha, kAddCfg30, AddRefused, 0, ""},
};
// clang-format on

class PanelUndo : public testing::TestWithParam<UndoCase> {};

TEST_P(PanelUndo, PutsBackOnlyWhatItWrote) {
  const UndoCase& c = GetParam();
  Folder folder("undo-" + c.name);
  if (c.catalogue) folder.WriteCatalogue(*c.catalogue);
  folder.Program("cfg21", "cfg21.exe", true);
  folder.Program("cfg30", "cfg30.exe", true);
  const std::vector<std::string> before = LauncherView(folder.Launcher());
  if (!c.write.empty()) {
    const std::string arguments =
        c.write.starts_with("panels/")
            ? ShellQuote((folder.Launcher() / c.write.substr(0, c.write.find(' '))).string()) +
                  c.write.substr(c.write.find(' '))
            : c.write;
    ASSERT_EQ(RunPanelAdd(folder.Run(arguments)).status, 0);
  }
  if (c.meanwhile) c.meanwhile(folder);
  const bool existed = fs::exists(folder.Catalogue());
  const std::string unchanged = existed ? ReadBytes(folder.Catalogue()) : std::string();

  const ToolRun undo = RunPanelAdd(folder.Run("--undo --json"));
  Json answer;
  ASSERT_NO_FATAL_FAILURE(ExpectAnswer(undo, c.exitCode, c.code, answer));
  if (c.exitCode == 0) {
    EXPECT_EQ(answer["result"].Str(), "undone");
    EXPECT_EQ(fs::exists(folder.Catalogue()), c.catalogue.has_value());
    if (c.catalogue) {
      EXPECT_EQ(ReadBytes(folder.Catalogue()), *c.catalogue);
    }
    EXPECT_EQ(LauncherView(folder.Launcher()), before);
    // Once only: the record is gone.
    const ToolRun again = RunPanelAdd(folder.Run("--undo --json"));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(ParseJson(again.out)["code"].Str(), "nothing-to-undo");
  } else {
    EXPECT_EQ(fs::exists(folder.Catalogue()), existed);
    if (existed) {
      EXPECT_EQ(ReadBytes(folder.Catalogue()), unchanged);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, PanelUndo, testing::ValuesIn(kUndoCases),
                         [](const testing::TestParamInfo<UndoCase>& param) { return param.param.name; });

}  // namespace
