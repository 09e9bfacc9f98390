// paneladd --from PLAN: a CSV plan as spreadsheets save it, checked row by row on the catalogue as
// the rows before leave it, written as one change that one --undo takes back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LauncherView.h"
#include "MiniJson.h"
#include "ToolRun.h"
#include "base/Text.h"
#include "launcher/ProgramSearch.h"
#include "testing/PeImageBuilder.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// paneladd run from the temporary folder, with `arguments` already quoted.
ToolRun RunPanelAdd(const std::string& arguments) {
  return RunShell("cd " + ShellQuote(fs::temp_directory_path().string()) + " && " + ShellQuote(PANELADD_EXE) + " " +
                  arguments + " 2>/dev/null");
}

// A program of the maker with the given FileDescription and FileVersion, as the launcher reads them.
void MakeProgram(const fs::path& path, const std::u16string& description, const std::u16string& version) {
  const VersionNode root = MakeVersionInfo(
      {1, 0, 0, 0},
      {{u"040904E4", {{u"CompanyName", kMakerName}, {u"FileDescription", description}, {u"FileVersion", version}}}},
      {{{0x0409, 0x04E4}}});
  WriteFile(path, BuildPeImageWithVersion(SerializeVersionNode(root)).bytes);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.insert(entry.path().filename().string());
  return files;
}

const std::string kAlpha =
    "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";
const std::string kAlphaWith20 = kAlpha + "FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n";

// A launcher folder with Alpha 1.0 (cfg21.exe in panels) and, beside it, the plan's folder with
// cfg30.exe, which the plan names relative to it.
class PlanFolder {
 public:
  explicit PlanFolder(const std::string& purpose) : root_("paneladd-plan-" + purpose) {
    fs::create_directories(Launcher() / "panels");
    fs::create_directories(Incoming());
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / "cfg21.exe", Launcher() / "panels" / "cfg21.exe");
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / "cfg30.exe", Incoming() / "cfg30.exe");
    WriteBytes(Catalogue(), kAlpha);
  }
  fs::path Launcher() const { return root_.Path() / "launcher"; }
  fs::path Incoming() const { return root_.Path() / "incoming"; }
  fs::path Catalogue() const { return Launcher() / "Panel.ini"; }
  fs::path Plan() const { return Incoming() / "plan.csv"; }

 private:
  TempFolder root_;
};

struct PlanCase {
  std::string name;
  std::string plan;
  int exitCode;
  std::string code;     // "" for none
  std::string message;  // a part of the message ("" none looked for)
  std::string after;    // the catalogue afterwards; "": unchanged
};

std::ostream& operator<<(std::ostream& out, const PlanCase& c) { return out << c.name; }

// clang-format off
const std::vector<PlanCase> kPlanCases = {
    {"CommaColumnsInAnyOrder", "model,label,program\r\nAlpha,2.0,cfg30.exe\r\n", 0, "", "", kAlphaWith20},
    // A spreadsheet in a locale with the decimal comma writes semicolons, and a byte-order mark.
    {"SemicolonQuotedWithMark", "\xEF\xBB\xBFprogram;model;label;action\r\n\"cfg30.exe\";\"Alpha\";\"2.0\";add\r\n", 0, "", "", kAlphaWith20},
    {"LineEndsAndBlankRowsOfAnyKind", "program,model,label\n\n cfg30.exe , Alpha , 2.0 \n,,\n", 0, "", "", kAlphaWith20},
    // The separator of the header inside quotes is text; a doubled quote is a quote.
    {"QuotedSeparatorAndQuote", "program,model,label\r\ncfg30.exe,\"Al,\"\"pha\",2.0\r\n", 1, "unknown-model",
     "row 2: Did you mean \"Alpha\"? The catalogue offers no model \"Al,\"pha\"", ""},
    {"NotUtf8NamesTheRow", "program;model;label\r\ncfg30.exe;Alpha;2.0\r\ncfg30.exe;Alpha;\xE9t\xE9\r\n", 1, "plan-not-utf8",
     "row 3: the row is not UTF-8 text: save the plan as \"CSV UTF-8\"", ""},
    {"UnknownColumn", "program,model,label,firmware\r\ncfg30.exe,Alpha,2.0,x\r\n", 1, "plan-header", "row 1: the header names a column \"firmware\"", ""},
    {"ModelColumnMissing", "program,label\r\ncfg30.exe,2.0\r\n", 1, "plan-header", "must name the columns model and label", ""},
    {"AddRowWithoutProgram", "program,model,label\r\ncfg30.exe,Alpha,2.0\r\n,Alpha,3.0\r\n", 1, "plan-row-incomplete",
     "row 3: the row gives no program", ""},
    {"UnknownAction", "program,model,label,action\r\ncfg30.exe,Alpha,2.0,rename\r\n", 1, "plan-action", "row 2: the action \"rename\"", ""},
    // A quoted field runs over the line end; the row is where it began.
    {"QuoteNeverClosed", "program,model,label\r\ncfg30.exe,Alpha,2.0\r\ncfg30.exe,\"Alpha,3.0\r\n", 1, "plan-quoting", "row 3:", ""},
    {"Empty", "", 1, "plan-empty", "the plan is empty", ""},
    // Each row on the catalogue as the rows before leave it: the second row finds 2.0 there.
    {"LaterRowSeesTheEarlier", "program,model,label\r\ncfg30.exe,Alpha,2.0\r\ncfg30.exe,Alpha,2.0\r\n", 0, "", "", kAlphaWith20},
    {"AddRemoveAndAddAgain", "program,model,label,action\r\ncfg30.exe,Alpha,2.0,\r\n,Alpha,1.0,remove\r\n"
     "../launcher/panels/cfg21.exe,Alpha,1.0,add\r\n", 0, "", "",
     "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=2.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n"
     "FIRM1=1.0\r\nSOFT1=Configurator\r\nVERFILE1=2.1.0\r\n"},
    // Every refusal is told, each with its row, in the single command's words.
    {"EveryRefusalWithItsRow", "program,model,label\r\ncfg30.exe,Alfa,2.0\r\nmissing.exe,Alpha,3.0\r\n", 2, "plan-refused",
     "row 2: Did you mean \"Alpha\"? The catalogue offers no model \"Alfa\"", ""},
};
// clang-format on

class PanelAddPlan : public testing::TestWithParam<PlanCase> {};

TEST_P(PanelAddPlan, ReadsWhatSpreadsheetsWrite) {
  const PlanCase& c = GetParam();
  PlanFolder folder(c.name);
  WriteBytes(folder.Plan(), c.plan);
  const ToolRun run = RunPanelAdd(ShellQuote(folder.Launcher().string()) + " --from " +
                                  ShellQuote(folder.Plan().string()) + " --copy --json");
  EXPECT_EQ(run.status, c.exitCode) << run.out;
  Json answer;
  ASSERT_NO_THROW(answer = ParseJson(run.out)) << run.out;
  if (c.code.empty()) {
    EXPECT_TRUE(answer["code"].IsNull()) << run.out;
  } else {
    EXPECT_EQ(answer["code"].Str(), c.code) << run.out;
  }
  if (!c.message.empty()) {
    EXPECT_NE(answer["message"].Str().find(c.message), std::string::npos) << run.out;
  }
  EXPECT_EQ(ReadBytes(folder.Catalogue()), c.after.empty() ? kAlpha : c.after);
  EXPECT_EQ(fs::exists(folder.Launcher() / "Panel.ini.undo"), !c.after.empty());
}

INSTANTIATE_TEST_SUITE_P(Plans, PanelAddPlan, testing::ValuesIn(kPlanCases),
                         [](const testing::TestParamInfo<PlanCase>& param) { return param.param.name; });

// A catalogue with long sections the launcher never reads, before a model's section and at the
// end of a file whose last line has no line end: a plan decides as the single commands do, one
// after the other, on the same catalogue, and leaves the same bytes.
struct PlanRow {
  std::string program, model, label;  // no program: a removal
};

// Adds a version to the model and a new model.
const std::vector<PlanRow> kTwoAdds = {{"cfg30.exe", "Alpha", "2.0"}, {"../launcher/panels/cfg21.exe", "Beta", "1.0"}};

struct UnreadCase {
  std::string name;
  std::string pan0;     // [PAN0]'s lines after VERFILE0
  std::string aboveIt;  // the last lines of the long section above [PAN0]
  int exitCode;
  std::vector<std::string> hunks;  // the diff's hunk headers
  std::vector<PlanRow> rows = kTwoAdds;
};

std::ostream& operator<<(std::ostream& out, const UnreadCase& c) { return out << c.name; }

// An error of the model's that an added version leaves as it is.
const std::string kTooLong = "FIRM1=0.9\r\nSOFT1=Configurator\r\nVERFILE1=2.1.0.1\r\n";

// Long runs the launcher reads past inside the model's own section.
std::string Repeated(const std::string& line, int times) {
  std::string lines;
  for (int n = 0; n < times; ++n) lines += line;
  return lines;
}
const std::string kComments = Repeated("; a note on the model the launcher reads past\r\n", 3000);
const std::string kBlankLines = std::string(100000, '\r');

const std::vector<UnreadCase> kUnreadCases = {
    {"Applied", "", "", 0, {"@@ -1,5 +1,6 @@", "@@ -3006,6 +3007,9 @@", "@@ -6008,3 +6012,8 @@"}},
    // The line in a refusal is the whole catalogue's.
    {"RefusedWithTheFilesLine", kTooLong, "", 1, {}},
    // The allow comments that end a long section cover the section below them.
    {"AllowAboveTheSection",
     kTooLong,
     "; panelcheck: allow verfile-too-long\r\n; panelcheck: allow no-equals\r\n",
     0,
     {"@@ -1,5 +1,6 @@", "@@ -3011,6 +3012,9 @@", "@@ -6013,3 +6017,8 @@"}},
    {"CommentsInTheModel", kComments, "", 0, {"@@ -1,5 +1,6 @@", "@@ -3006,6 +3007,9 @@", "@@ -9008,3 +9012,8 @@"}},
    {"BlankLinesInTheModel",
     "\r\n" + kBlankLines,
     "",
     0,
     {"@@ -1,5 +1,6 @@", "@@ -3006,6 +3007,9 @@", "@@ -106009,3 +106013,8 @@"}},
    // Found below the comments, and told with its line in the whole catalogue.
    {"RefusedBelowTheComments", kComments + kTooLong, "", 1, {}},
    // The comments at the end of a section that goes stay; its blank lines go with it.
    {"RemovedWithItsComments", kComments, "", 0, {}, {{"", "Alpha", "1.0"}, kTwoAdds[1]}},
    {"RemovedWithItsBlankLines", kBlankLines, "", 0, {}, {{"", "Alpha", "1.0"}, kTwoAdds[1]}},
};

class PanelAddPlanUnread : public testing::TestWithParam<UnreadCase> {};

std::vector<std::string> HunkHeaders(const std::string& diff) {
  std::vector<std::string> hunks;
  for (size_t at = diff.find("\n@@ "); at != std::string::npos; at = diff.find("\n@@ ", at + 1)) {
    hunks.push_back(diff.substr(at + 1, diff.find('\n', at + 1) - at - 1));
  }
  return hunks;
}

// "@@ -a,b +c,d @@" as the change back: "@@ -c,d +a,b @@".
std::vector<std::string> Reversed(const std::vector<std::string>& hunks) {
  std::vector<std::string> back;
  for (const std::string& hunk : hunks) {
    const size_t plus = hunk.find(" +");
    const size_t end = hunk.rfind(" @@");
    back.push_back("@@ -" + hunk.substr(plus + 2, end - plus - 2) + " +" + hunk.substr(4, plus - 4) + " @@");
  }
  return back;
}

TEST_P(PanelAddPlanUnread, DecidesAndWritesAsTheSingleCommands) {
  const UnreadCase& c = GetParam();
  std::string bulk;
  for (int n = 0; n < 3000; ++n) bulk += "NOTE" + std::to_string(n) + "=a line the launcher never reads\r\n";
  const std::string catalogue = "[MODEL]\r\nSYS0=Alpha\r\n[NOTES]\r\n" + bulk + c.aboveIt +
                                "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n" +
                                c.pan0 + "[TRAILER]\r\n" + bulk + "LAST=no line end";
  const std::vector<PlanRow>& rows = c.rows;
  PlanFolder single(c.name + "-single");
  PlanFolder plan(c.name + "-plan");
  WriteBytes(single.Catalogue(), catalogue);
  WriteBytes(plan.Catalogue(), catalogue);
  std::string csv = "action,program,model,label\r\n";
  std::string refusal;
  int status = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const bool remove = rows[i].program.empty();
    csv += (remove ? "remove," : "add,") + rows[i].program + "," + rows[i].model + "," + rows[i].label + "\r\n";
    const std::string what = remove ? " --remove" : " " + ShellQuote((single.Incoming() / rows[i].program).string());
    const ToolRun run = RunPanelAdd(ShellQuote(single.Launcher().string()) + what + " --model " + rows[i].model +
                                    " --firm " + rows[i].label + (remove ? " --json" : " --new-model --copy --json"));
    if (run.status == 0) continue;
    status = std::max(status, run.status);
    // In the plan's folder's words.
    std::string message = ParseJson(run.out)["message"].Str();
    for (size_t at; (at = message.find(single.Launcher().string())) != std::string::npos;) {
      message.replace(at, single.Launcher().string().size(), plan.Launcher().string());
    }
    refusal += (refusal.empty() ? "" : "\n") + ("row " + std::to_string(i + 2) + ": ") + message;
  }
  EXPECT_EQ(status, c.exitCode);
  WriteBytes(plan.Plan(), csv);
  const std::string command = ShellQuote(plan.Launcher().string()) + " --from " + ShellQuote(plan.Plan().string()) +
                              " --new-model --copy --json";
  // The diff's lines are counted in the whole catalogue, each part's after the parts before.
  const Json dryRun = ParseJson(RunPanelAdd(command + " --dry-run").out);
  const std::vector<std::string> hunks = HunkHeaders(dryRun["diff"].IsNull() ? "" : dryRun["diff"].Str());
  if (!c.hunks.empty()) {
    EXPECT_EQ(hunks, c.hunks);
  }
  const ToolRun run = RunPanelAdd(command);
  EXPECT_EQ(run.status, c.exitCode) << run.out;
  Json answer;
  ASSERT_NO_THROW(answer = ParseJson(run.out)) << run.out;
  if (c.exitCode != 0) {
    EXPECT_EQ(answer["message"].Str(), refusal);
    EXPECT_TRUE(ReadBytes(plan.Catalogue()) == catalogue);
  } else {
    // Not shown: a quarter of a megabyte.
    EXPECT_TRUE(ReadBytes(plan.Catalogue()) == ReadBytes(single.Catalogue()));
    // The undo tells the same change back, part by part, and gives back every byte.
    const ToolRun undo = RunPanelAdd(ShellQuote(plan.Launcher().string()) + " --undo --json");
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(HunkHeaders(ParseJson(undo.out)["diff"].Str()), Reversed(hunks));
    EXPECT_TRUE(ReadBytes(plan.Catalogue()) == catalogue);
  }
}

INSTANTIATE_TEST_SUITE_P(Plans, PanelAddPlanUnread, testing::ValuesIn(kUnreadCases),
                         [](const testing::TestParamInfo<UnreadCase>& param) { return param.param.name; });

// The plan from standard input: programs are found from the current folder.
TEST(PanelAddPlanInput, StandardInputFromTheCurrentFolder) {
  PlanFolder folder("stdin");
  const ToolRun run =
      RunShell("cd " + ShellQuote(folder.Incoming().string()) +
               " && printf 'program,model,label\\r\\ncfg30.exe,Alpha,2.0\\r\\n' | " + ShellQuote(PANELADD_EXE) + " " +
               ShellQuote(folder.Launcher().string()) + " --from - --copy -q");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "added 1 version to 1 model; undo with paneladd " + folder.Launcher().string() + " --undo\n");
  EXPECT_EQ(ReadBytes(folder.Catalogue()), kAlphaWith20);
}

TEST(PanelAddPlanInput, ForceAndSingleOptionsRefused) {
  PlanFolder folder("options");
  WriteBytes(folder.Plan(), "program,model,label\r\ncfg30.exe,Alpha,2.0\r\n");
  const std::string base = ShellQuote(folder.Launcher().string()) + " --from " + ShellQuote(folder.Plan().string());
  for (const char* more : {" --force", " --model Alpha", " --remove", " --undo", " --json -q"}) {
    EXPECT_EQ(RunPanelAdd(base + more).status, 2) << more;
  }
  EXPECT_EQ(ReadBytes(folder.Catalogue()), kAlpha);
}

// --replace: the version starts the new program from now on; the one that served it goes into
// retired/ when the launcher would still start it, and --undo brings it back.
TEST(PanelAddReplace, TheVersionStartsTheNewProgramAndUndoBringsTheOldBack) {
  const std::string withBeta =
      kAlphaWith20 + "[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n";
  const struct {
    std::string name;
    std::string catalogue;
    std::string program;  // made in the incoming folder: Configurator with this FileVersion
    std::u16string version;
    std::string firm;
    int exitCode;
    std::string code;
    std::string after;  // the catalogue afterwards ("": unchanged)
    bool retired;       // cfg30.exe moved into retired/
  } cases[] = {
      // A later build with the same first five characters: cfg30.exe comes first by name and
      // would still be started.
      {"same-values", kAlphaWith20, "cfg30x.exe", u"3.0.0.9", "2.0", 0, "", "", true},
      {"new-values", kAlphaWith20, "cfg31.exe", u"3.1.0.0", "2.0", 0, "",
       kAlpha + "FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.1.0\r\n", false},
      {"still-serves", Replaced(withBeta, "SYS0=Alpha\r\n", "SYS0=Alpha\r\nSYS1=Beta\r\n"), "cfg30x.exe", u"3.0.0.9",
       "2.0", 1, "still-serves", "", false},
      {"unknown-version", kAlphaWith20, "cfg31.exe", u"3.1.0.0", "9.9", 1, "unknown-firm", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlanFolder folder("replace-" + c.name);
    WriteBytes(folder.Catalogue(), c.catalogue);
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / "cfg30.exe", folder.Launcher() / "panels" / "cfg30.exe");
    MakeProgram(folder.Incoming() / c.program, u"Configurator", c.version);
    const std::vector<std::string> before = LauncherView(folder.Launcher());
    const ToolRun run = RunPanelAdd(ShellQuote(folder.Launcher().string()) + " " +
                                    ShellQuote((folder.Incoming() / c.program).string()) + " --model Alpha --firm " +
                                    c.firm + " --replace --copy --json");
    EXPECT_EQ(run.status, c.exitCode) << run.out;
    Json answer;
    ASSERT_NO_THROW(answer = ParseJson(run.out)) << run.out;
    if (!c.code.empty()) {
      EXPECT_EQ(answer["code"].Str(), c.code) << run.out;
    }
    EXPECT_EQ(ReadBytes(folder.Catalogue()), c.after.empty() ? c.catalogue : c.after);
    EXPECT_EQ(fs::exists(folder.Launcher() / "retired" / "cfg30.exe"), c.retired);
    EXPECT_EQ(fs::exists(folder.Launcher() / "panels" / "cfg30.exe"), !c.retired);
    if (c.exitCode != 0) {
      EXPECT_EQ(LauncherView(folder.Launcher()), before);
      continue;
    }
    EXPECT_EQ(answer["result"].Str(), "replaced");
    const std::vector<std::string> view = LauncherView(folder.Launcher());
    EXPECT_TRUE(std::find_if(view.begin(), view.end(), [&](const std::string& line) {
                  return line.starts_with("Alpha|2.0|") && line.ends_with("|" + c.program);
                }) != view.end());

    const ToolRun undo = RunPanelAdd(ShellQuote(folder.Launcher().string()) + " --undo --json");
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(ReadBytes(folder.Catalogue()), c.catalogue);
    EXPECT_TRUE(fs::exists(folder.Launcher() / "panels" / "cfg30.exe"));
    EXPECT_FALSE(fs::exists(folder.Launcher() / "retired" / "cfg30.exe"));
  }
}

// An undo record as paneladd wrote it before replaces existed: written= and backup=, each the
// content's size and 64-bit FNV-1a hash.
TEST(PanelAddUndoRecord, EarlierRecordStillUndoes) {
  const auto fingerprint = [](const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::to_string(bytes.size()) + ":" + hex;
  };
  PlanFolder folder("old-record");
  WriteBytes(folder.Catalogue(), kAlphaWith20);
  WriteBytes(folder.Launcher() / "Panel.ini.bak", kAlpha);
  WriteBytes(folder.Launcher() / "Panel.ini.undo",
             "; paneladd --undo puts back the catalogue as it was before paneladd's last write\r\nwritten=" +
                 fingerprint(kAlphaWith20) + "\r\nbackup=" + fingerprint(kAlpha) + "\r\n");
  const ToolRun undo = RunPanelAdd(ShellQuote(folder.Launcher().string()) + " --undo -q");
  EXPECT_EQ(undo.status, 0) << undo.out;
  EXPECT_EQ(ReadBytes(folder.Catalogue()), kAlpha);
  EXPECT_FALSE(fs::exists(folder.Launcher() / "Panel.ini.undo"));
}

// The demo as a site gets its programs: 38 new versions of its three models, two of them placed
// before a version it has, a new build of one, and one version taken out.
struct Site {
  TempFolder root{"paneladd-plan-site"};
  fs::path launcher = root.Path() / "site";
  fs::path incoming = root.Path() / "incoming";
  std::string plan = "program;model;label;action;before\r\n";
  std::vector<std::string> expected;  // the launcher's view afterwards

  Site() {
    fs::copy(DEMO_DIR, launcher, fs::copy_options::recursive);
    for (const char* left : {"CMakeFiles", "panel_programs", "CTestTestfile.cmake", "cmake_install.cmake"}) {
      fs::remove_all(launcher / left);
    }
    fs::create_directories(incoming);
    // A version whose program was never put there: the plan takes it out.
    std::string catalogue = ReadBytes(launcher / "Panel.ini");
    catalogue += "FIRM1=V2.9\nSOFT1=KP500 Studio\nVERFILE1=2.9.0\n";
    WriteBytes(launcher / "Panel.ini", catalogue);
  }

  // Adds `count` versions of a model to the plan and to the view, the program of each made in
  // the incoming folder; the one at `placed` goes before `before`, at `at` in the view.
  void Add(const std::string& model, const std::u16string& description, const std::string& prefix, int count,
           std::vector<std::string> view, int placed, const std::string& before) {
    std::vector<std::string> added;
    for (int i = 0; i < count; ++i) {
      const std::string version = std::to_string(5 + i / 10) + "." + std::to_string(i % 10) + ".0";
      const std::string program = prefix + "_" + std::to_string(i) + ".exe";
      MakeProgram(incoming / program, description, FromUtf8(version));
      const std::string label = "V" + version.substr(0, 3);
      plan += program + ";" + model + ";" + label + ";add;" + (i == placed ? before : "") + "\r\n";
      const std::string line = model + "|" + label + "|" + ToUtf8(description) + "|" + version + "|" + program;
      if (i == placed) {
        view.insert(std::find_if(view.begin(), view.end(),
                                 [&](const std::string& v) { return v.starts_with(model + "|" + before + "|"); }),
                    line);
      } else {
        added.push_back(line);
      }
    }
    view.insert(view.end(), added.begin(), added.end());
    expected.insert(expected.end(), view.begin(), view.end());
  }
};

TEST(PanelAddPlanSite, FortyRowsOneWriteOneUndo) {
  Site site;
  const std::vector<std::string> demo = LauncherView(site.launcher);
  const auto of = [&](const std::string& model) {
    std::vector<std::string> view;
    for (const auto& line : demo) {
      if (line.starts_with(model + "|") && line.find("V2.9") == std::string::npos) view.push_back(line);
    }
    return view;
  };
  // A build of V7.5 that sorts after the one there: that one goes into retired/.
  MakeProgram(site.incoming / "touchline_designer_75x.exe", u"TouchLine Designer", u"7.5.0.9");
  site.plan += "touchline_designer_75x.exe;TouchLine 7;V7.5;replace;\r\n";
  std::vector<std::string> touchLine = of("TouchLine 7");
  for (auto& line : touchLine) {
    if (line.starts_with("TouchLine 7|V7.5|"))
      line = Replaced(line, "touchline_designer_75.exe", "touchline_designer_75x.exe");
  }
  site.Add("TouchLine 7", u"TouchLine Designer", "tld", 13, touchLine, 3, "V7.4");
  site.Add("KP-300", u"KP Configurator Plus", "kpc", 13, of("KP-300"), 7, "V2.1");
  site.Add("KP-500", u"KP500 Studio", "kps", 12, of("KP-500"), -1, "");
  site.plan += ";KP-500;V2.9;remove;\r\n";
  WriteBytes(site.incoming / "plan.csv", site.plan);
  const std::string before = ReadBytes(site.launcher / "Panel.ini");

  const ToolRun run = RunPanelAdd(ShellQuote(site.launcher.string()) + " --from " +
                                  ShellQuote((site.incoming / "plan.csv").string()) + " --copy -q");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "added 38 versions to 3 models, replaced the program of 1 version of 1 model, removed 1 version from 1 "
            "model; undo with paneladd " +
                site.launcher.string() + " --undo\n");
  EXPECT_EQ(LauncherView(site.launcher), site.expected);
  // One write: one backup of the catalogue as it was, one record.
  EXPECT_EQ(FilesIn(site.launcher),
            (std::set<std::string>{"Panel.ini", "Panel.ini.bak", "Panel.ini.undo", "panels", "retired"}));
  EXPECT_EQ(FilesIn(site.launcher / "retired"), (std::set<std::string>{"touchline_designer_75.exe"}));
  EXPECT_EQ(ReadBytes(site.launcher / "Panel.ini.bak"), before);
  const ToolRun check = RunShell(ShellQuote(PANELCHECK_EXE) + " " + ShellQuote(site.launcher.string()));
  EXPECT_EQ(check.status, 0) << check.out;

  const ToolRun undo = RunPanelAdd(ShellQuote(site.launcher.string()) + " --undo -q");
  EXPECT_EQ(undo.status, 0) << undo.out;
  EXPECT_EQ(ReadBytes(site.launcher / "Panel.ini"), before);
  EXPECT_TRUE(fs::exists(site.launcher / "panels" / "touchline_designer_75.exe"));
  EXPECT_TRUE(FilesIn(site.launcher / "retired").empty());
}

// One bad row among forty: nothing is written, and the refusal names the row.
TEST(PanelAddPlanSite, OneBadRowAmongFortyWritesNothing) {
  Site site;
  site.Add("TouchLine 7", u"TouchLine Designer", "tld", 20, {}, -1, "");
  site.Add("KP-300", u"KP Configurator Plus", "kpc", 19, {}, -1, "");
  site.plan += "tld_0.exe;KP-300;V5.1;add;\r\n";  // row 41: row 21 adds V5.1 with other values
  WriteBytes(site.incoming / "plan.csv", site.plan);
  const std::string before = ReadBytes(site.launcher / "Panel.ini");
  const std::set<std::string> panels = FilesIn(site.launcher / "panels");

  const ToolRun run = RunPanelAdd(ShellQuote(site.launcher.string()) + " --from " +
                                  ShellQuote((site.incoming / "plan.csv").string()) + " --copy --json");
  EXPECT_EQ(run.status, 1) << run.out;
  Json answer;
  ASSERT_NO_THROW(answer = ParseJson(run.out)) << run.out;
  EXPECT_EQ(answer["code"].Str(), "duplicate-firm") << run.out;
  EXPECT_TRUE(answer["message"].Str().starts_with("row 41: ")) << run.out;
  size_t refused = 0;
  for (const auto& row : answer["plan"]["rows"].array) refused += row["result"].Str() == "refused" ? 1 : 0;
  EXPECT_EQ(refused, 1u);
  EXPECT_EQ(ReadBytes(site.launcher / "Panel.ini"), before);
  EXPECT_EQ(FilesIn(site.launcher / "panels"), panels);
  EXPECT_EQ(FilesIn(site.launcher), (std::set<std::string>{"Panel.ini", "panels"}));
}

}  // namespace
