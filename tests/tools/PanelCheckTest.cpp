#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MiniJson.h"
#include "ToolRun.h"
#include "base/HandlesPosix.h"
#include "tests/support/AnyUserProgram.h"

namespace fs = std::filesystem;

namespace {

// Runs the real panelcheck in `cwd` (its current folder) with `arguments`.
ToolRun RunPanelCheck(const fs::path& cwd, const std::string& arguments) {
  // The && keeps the program from running in the wrong folder when cd fails; the shell's own
  // failure status comes back instead. `arguments` goes in unquoted so that it can hold several
  // options, which means a caller passing a path has to quote it first.
  return RunShell("cd " + ShellQuote(cwd.string()) + " && " + ShellQuote(PANELCHECK_EXE) + " " + arguments +
                  " 2>/dev/null");
}

// The program to run: a copy that any user may run when `as` runs it as another user.
std::string Panelcheck(const std::string& as) {
  return as.empty() ? PANELCHECK_EXE : ProgramAnyUserMayRun(PANELCHECK_EXE);
}

// Everything panelcheck could have touched: names, sizes, times and contents.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;
// Maps each path, relative to `root`, to its content and modification time, so two snapshots are
// equal when nothing was added, removed, rewritten or touched in between.
Snapshot Take(const fs::path& root) {
  Snapshot snapshot;
  // A missing root gives an empty snapshot instead of the exception that last_write_time would
  // throw.
  if (!fs::exists(root)) return snapshot;
  // The root's own time matters: a file created and deleted again directly inside it leaves no
  // entry behind but does change the folder's time.
  snapshot["."] = {"dir", fs::last_write_time(root)};
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Whatever is not a regular file keeps this word as its content, so for a folder the
    // comparison rests on its name and time.
    std::string content = "dir";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), {});
    }
    snapshot[fs::relative(entry.path(), root).string()] = {content, entry.last_write_time()};
  }
  return snapshot;
}

// A temporary folder that lives as long as the object. The process number in its name keeps two
// test programs running at once apart; inside one process, two objects alive together need
// different names, or the second would empty the folder of the first.
class Folder {
 public:
  explicit Folder(const std::string& name) {
    path_ = fs::temp_directory_path() / ("panelcheck-" + name + "-" + std::to_string(::getpid()));
    // An earlier process with the same number may have been killed before its destructor ran, so
    // leftovers are cleared before the folder is made.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() {
    // With an error code remove_all does not throw on a failed deletion, which in a destructor
    // would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would hold the same path, and whichever object went first would delete the folder under
  // the other.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& Path() const { return path_; }

  // Creates the folders on the way, so writing "panels/notes.exe" also makes panels. An existing
  // file is replaced.
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }
  // Copies a prebuilt fixture into panels under a name of the test's choosing, so one fixture can
  // stand there several times. copy_file throws if the name is taken, so names within a row must
  // differ.
  void Program(const std::string& fixture, const std::string& name) const {
    fs::create_directories(path_ / "panels");
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / (fixture + ".exe"), path_ / "panels" / name);
  }

 private:
  fs::path path_;
};

// Sorts the codes so that a comparison does not depend on the order of the report. Repeats are
// kept: three findings of one kind give the code three times, and an expected list has to be
// sorted and repeated in the same way.
std::vector<std::string> Codes(const Json& report) {
  std::vector<std::string> codes;
  for (const auto& f : report["findings"].array) codes.push_back(f["code"].Str());
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The reference points into `report`, which must outlive it. Throwing when nothing matches fails
// the test with the missing model and label in the message, where a null value would surface later
// as a puzzling mismatch.
const Json& Version(const Json& report, const std::string& model, const std::string& label) {
  for (const auto& m : report["models"].array) {
    if (m["name"].Str() != model) continue;
    for (const auto& v : m["versions"].array) {
      if (v["label"].Str() == label) return v;
    }
  }
  throw std::runtime_error("no version " + model + " " + label);
}

// Takes one version's object, not the whole report, because the same program is judged anew for
// each version: cfg30.exe fails for 1.0 in the Clean row and is started for 2.0.
const Json& Candidate(const Json& version, const std::string& program) {
  for (const auto& c : version["candidates"].array) {
    if (c["program"].Str() == program) return c;
  }
  throw std::runtime_error("no candidate " + program);
}

// Returns the first finding with this code, so it suits codes expected once in a report; repeats
// are counted through Codes.
const Json& FindingOf(const Json& report, const std::string& code) {
  for (const auto& f : report["findings"].array) {
    if (f["code"].Str() == code) return f;
  }
  throw std::runtime_error("no finding " + code);
}

constexpr char kTwoVersions[] =
    "[MODEL]\nSYS0=Alpha\n"
    "[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM1=2.0\nSOFT1=Configurator\nVERFILE1=3.0.0\n";
constexpr char kOneVersion[] =
    "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n";

// One row of the table. The name also becomes part of the test's name and of its folder's name, so
// it must be unique and made of letters, digits or underscores. The test body compares it as well,
// to add files that a row cannot describe.
struct Case {
  std::string name;
  const char* ini;                                            // nullptr: no Panel.ini
  std::vector<std::pair<std::string, std::string>> programs;  // fixture, name in panels/
  // 0 without findings, 1 when the findings are warnings, 2 as soon as one of them is an error.
  int exitCode;
  std::vector<std::string> codes;  // every finding expected, sorted
  // Optional closer look at the parsed report; an empty function tests as false and is not called.
  std::function<void(const Json&)> check = nullptr;
};

// googletest prints a row through this when a test fails; without it the row would appear as a
// dump of its bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Serves both versions of kTwoVersions: cfg21 answers VERFILE 2.1.0 and cfg30 answers 3.0.0. It
// has to stand above kCases, which copies it at start-up, because objects of one file are
// initialised from top to bottom.
const std::vector<std::pair<std::string, std::string>> kUsual{{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}};
// With this set alone, a version that asks for 3.0.0 finds no program.
const std::vector<std::pair<std::string, std::string>> kCfg21{{"cfg21", "cfg21.exe"}};

// The value is null for a finding that belongs to no line of the catalogue, such as
// program-unused.
const Json& Line(const Json& finding) { return finding["line"]; }

// One row per case: clang-format would put each field of a row on its own line.
// clang-format off
const std::vector<Case> kCases = {
    // A program of another maker is the launcher's to pass over: no finding.
    {"Clean", kTwoVersions, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"acme", "acme.exe"}}, 0, {},
     [](const Json& r) {
       // Version 1.0 asks for 2.1.0, so of the three programs cfg21.exe is the one to start; the
       // other two each fail a different test, and the report must say which.
       const auto& v1 = Version(r, "Alpha", "1.0");
       EXPECT_EQ(v1["status"].Str(), "found");
       EXPECT_EQ(v1["program"].Str(), "cfg21.exe");
       // A version is located by its FIRM line and a model by its SYS line, here 5 and 2.
       EXPECT_EQ(v1["line"].number, 5);
       EXPECT_EQ(r["models"][0]["line"].number, 2);
       EXPECT_EQ(Candidate(v1, "acme.exe")["result"].Str(), "maker");
       EXPECT_EQ(Candidate(v1, "acme.exe")["companyName"].Str(), "Acme");
       EXPECT_EQ(Candidate(v1, "cfg30.exe")["result"].Str(), "version");
       // The two sides of the failed test are both reported: 3.0.0 from the program against 2.1.0
       // from the catalogue.
       EXPECT_EQ(Candidate(v1, "cfg30.exe")["compared"].Str(), "3.0.0");
       EXPECT_EQ(Candidate(v1, "cfg30.exe")["verFile"].Str(), "2.1.0");
       EXPECT_TRUE(Candidate(v1, "cfg21.exe")["chosen"].boolean);
       EXPECT_EQ(Version(r, "Alpha", "2.0")["program"].Str(), "cfg30.exe");
       EXPECT_EQ(r["summary"]["versionsWithProgram"].number, 2);
     }},
    {"ProgramUnused", kTwoVersions, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"plus", "plus.exe"}}, 1, {"program-unused"},
     [](const Json& r) {
       // The description may be a beginning of the software name but not the other way round:
       // "Configurator Plus" is longer than the "Configurator" of SOFT0, so it fails.
       EXPECT_EQ(Candidate(Version(r, "Alpha", "1.0"), "plus.exe")["result"].Str(), "name");
       EXPECT_EQ(Candidate(Version(r, "Alpha", "1.0"), "plus.exe")["fileDescription"].Str(), "Configurator Plus");
       const auto& f = FindingOf(r, "program-unused");
       EXPECT_EQ(f["program"].Str(), "plus.exe");
       EXPECT_TRUE(Line(f).IsNull());
       EXPECT_EQ(f["severity"].Str(), "warning");
     }},
    // The maker may stand in LegalCopyright alone, and a description may be a beginning of the name.
    {"MakerInCopyrightAndShortDescription",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator Plus Edition\nVERFILE0=2.1.0\n",
     {{"plus", "plus.exe"}}, 0, {},
     [](const Json& r) { EXPECT_EQ(Version(r, "Alpha", "1.0")["program"].Str(), "plus.exe"); }},
    {"PanGap",
     "[MODEL]\nSYS0=Alpha\nSYS1=Gamma\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "[PAN2]\nMOD=Gamma\nFIRM0=3.0\nSOFT0=Configurator\nVERFILE0=3.0.0\n",
     kCfg21, 2, {"model-without-section", "pan-gap"},
     [](const Json& r) {
       EXPECT_EQ(FindingOf(r, "pan-gap")["section"].Str(), "PAN2");
       EXPECT_EQ(Line(FindingOf(r, "pan-gap")).number, 9);
       EXPECT_EQ(Line(FindingOf(r, "model-without-section")).number, 3);
       EXPECT_EQ(FindingOf(r, "model-without-section")["severity"].Str(), "error");
       EXPECT_TRUE(r["models"][1]["section"].IsNull());
       EXPECT_TRUE(r["models"][1]["versions"].array.empty());
     }},
    {"ModelWithoutSection", "[MODEL]\nSYS0=Alpha\nSYS3=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n",
     kCfg21, 2, {"model-without-section"},
     [](const Json& r) { EXPECT_EQ(FindingOf(r, "model-without-section")["model"].Str(), "Beta"); }},
    // A MOD one typo away from the model: named on both sides, each with the other.
    {"ModelNameTypo", "[MODEL]\nSYS0=Alpha\nSYS1=TouchLine 7\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "[PAN1]\nMOD=Touchline7\n",
     kCfg21, 2, {"model-without-section", "section-not-offered"},
     [](const Json& r) {
       EXPECT_EQ(Line(FindingOf(r, "model-without-section")).number, 3);
       EXPECT_THAT(FindingOf(r, "model-without-section")["message"].Str(), testing::HasSubstr("did you mean \"Touchline7\"?"));
       EXPECT_EQ(Line(FindingOf(r, "section-not-offered")).number, 10);
       EXPECT_THAT(FindingOf(r, "section-not-offered")["message"].Str(), testing::HasSubstr("did you mean \"TouchLine 7\"?"));
     }},
    {"SectionNotOffered", "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n[PAN1]\nMOD=Beta\n",
     kCfg21, 1, {"section-not-offered"}},
    // Labels the closed lists cut, two of them so that they read the same.
    {"LabelsCutAlike", "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=Release 2.1 EU\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "FIRM1=Release 2.1 US\nSOFT1=Configurator\nVERFILE1=3.0.0\n",
     kUsual, 2, {"label-cut", "label-cut", "labels-look-alike"},
     [](const Json& r) {
       const auto& f = FindingOf(r, "labels-look-alike");
       EXPECT_EQ(Line(f).number, 5);
       EXPECT_EQ(f["severity"].Str(), "error");
       EXPECT_THAT(f["message"].Str(), testing::HasSubstr("both read \"Releas...\" in \"Vers.\""));
       EXPECT_EQ(Line(FindingOf(r, "label-cut")).number, 5);
     }},
    {"DuplicateMod",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "[PAN1]\nMOD=Alpha\nFIRM0=2.0\nSOFT0=Configurator\nVERFILE0=3.0.0\n",
     kCfg21, 1, {"duplicate-mod"},
     [](const Json& r) {
       EXPECT_EQ(r["models"][0]["section"].Str(), "PAN0");
       EXPECT_EQ(r["models"][0]["versions"].array.size(), 1u);
       EXPECT_EQ(FindingOf(r, "duplicate-mod")["section"].Str(), "PAN1");
       EXPECT_EQ(Line(FindingOf(r, "duplicate-mod")).number, 9);
     }},
    // FIRM1 is missing: the label of FIRM2 is paired with SOFT1 and VERFILE1.
    {"Mispaired",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "SOFT1=Configurator\nVERFILE1=3.0.0\nFIRM2=2.0\nSOFT2=Configurator\nVERFILE2=2.1.0\n",
     kUsual, 2, {"mispaired", "uneven-lists"},
     [](const Json& r) {
       const auto& v = Version(r, "Alpha", "2.0");
       EXPECT_EQ(v["verFile"].Str(), "3.0.0");
       EXPECT_EQ(v["program"].Str(), "cfg30.exe");
       EXPECT_EQ(FindingOf(r, "mispaired")["key"].Str(), "FIRM2");
       // At the line of the keys of number 1 that are there.
       EXPECT_EQ(Line(FindingOf(r, "mispaired")).number, 8);
       EXPECT_EQ(FindingOf(r, "mispaired")["message"].Str(),
                 "[PAN0] FIRM1 is missing: the launcher pairs FIRM2 \"2.0\" with SOFT1 \"Configurator\" and VERFILE1 \"3.0.0\"");
       EXPECT_EQ(Line(FindingOf(r, "uneven-lists")).number, 3);
       EXPECT_THAT(FindingOf(r, "uneven-lists")["message"].Str(), testing::HasSubstr("(no FIRM1)"));
     }},
    // A key written without a value reads as missing: said so, at its number's FIRM line.
    {"KeyWithoutValue",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "FIRM1=2.0\nSOFT1=\nVERFILE1=3.0.0\nFIRM2=2.1\nSOFT2=Configurator\nVERFILE2=2.1.0\n",
     kUsual, 2, {"mispaired", "uneven-lists", "version-unpaired"},
     [](const Json& r) {
       const auto& mispaired = FindingOf(r, "mispaired");
       EXPECT_EQ(Line(mispaired).number, 8);
       EXPECT_EQ(mispaired["message"].Str(),
                 "[PAN0] SOFT1 is empty: the launcher pairs FIRM1 \"2.0\" with SOFT2 \"Configurator\" and VERFILE1 \"3.0.0\"");
       EXPECT_EQ(Line(FindingOf(r, "version-unpaired")).number, 11);
       EXPECT_THAT(FindingOf(r, "version-unpaired")["message"].Str(),
                   testing::StartsWith("[PAN0] SOFT1 is empty: the launcher offers FIRM2 \"2.1\" but has no SOFT value"));
     }},
    {"LabelWithoutSoftwareName",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM1=2.0\nVERFILE1=3.0.0\n",
     kCfg21, 2, {"uneven-lists", "version-unpaired"},
     [](const Json& r) {
       // Two labels and two VERFILE values share one SOFT value, so the second label has no
       // software name. No program is tested for such a version, hence the empty candidate list.
       const auto& v = Version(r, "Alpha", "2.0");
       EXPECT_EQ(v["status"].Str(), "unpaired");
       EXPECT_TRUE(v["softwName"].IsNull());
       EXPECT_TRUE(v["candidates"].array.empty());
       EXPECT_EQ(Line(FindingOf(r, "version-unpaired")).number, 8);
     }},
    // A misspelt key reads as missing: the lists shift, and the name it was meant to be is offered.
    {"KeyTypo",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFIEL0=2.1.0\n",
     kCfg21, 2, {"program-unused", "uneven-lists", "unknown-key", "version-unpaired"},
     [](const Json& r) {
       // One slip gives four findings: the key itself, the shorter VERFILE list, the version left
       // without a value, and cfg21.exe, which no version starts any more.
       EXPECT_EQ(Line(FindingOf(r, "unknown-key")).number, 7);
       EXPECT_THAT(FindingOf(r, "unknown-key")["message"].Str(), testing::HasSubstr("did you mean VERFILE0?"));
     }},
    {"VerfileTooLong", "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.05\n",
     kCfg21, 2, {"program-unused", "verfile-too-long", "version-without-program"},
     [](const Json& r) {
       // The program contributes "2.1.0", five characters, and the catalogue's "2.1.05" has six,
       // so the two cannot be equal although the file is the intended one.
       EXPECT_EQ(Candidate(Version(r, "Alpha", "1.0"), "cfg21.exe")["compared"].Str(), "2.1.0");
       EXPECT_EQ(Line(FindingOf(r, "verfile-too-long")).number, 7);
       EXPECT_EQ(Line(FindingOf(r, "version-without-program")).number, 5);
     }},
    {"LeadingZeros",
     "[MODEL]\nSYS0=Alpha\nSYS01=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM01=2.0\n"
     "[PAN01]\nMOD=Beta\n",
     kCfg21, 1, {"leading-zero", "leading-zero", "leading-zero"},
     [](const Json& r) { EXPECT_EQ(r["models"].array.size(), 1u); }},
    {"NumbersAbove99",
     "[MODEL]\nSYS0=Alpha\nSYS100=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM100=2.0\n"
     "[PAN100]\nMOD=Beta\n",
     kCfg21, 1, {"number-above-99", "number-above-99", "number-above-99"}},
    // Names of sections and keys ignore case; the model name does not.
    {"ModCaseMismatch", "[model]\nsys0=Alpha\n[pan0]\nmod=alpha\nfirm0=1.0\nsoft0=Configurator\nverfile0=2.1.0\n", kCfg21, 2,
     {"model-case-mismatch", "program-unused"},
     [](const Json& r) {
       // The section [pan0] is found despite its case, but its "alpha" does not match the offered
       // "Alpha", so the model stays without a section. The finding names the section in capitals
       // and points at the SYS line, 2.
       EXPECT_TRUE(r["models"][0]["section"].IsNull());
       EXPECT_EQ(FindingOf(r, "model-case-mismatch")["section"].Str(), "PAN0");
       EXPECT_EQ(Line(FindingOf(r, "model-case-mismatch")).number, 2);
     }},
    {"VersionWithoutProgram", kTwoVersions, kCfg21, 2, {"version-without-program"},
     [](const Json& r) {
       // "not-found" means that the version had its values and was tested against the programs,
       // unlike "unpaired", where a value is missing from the start.
       EXPECT_EQ(Version(r, "Alpha", "2.0")["status"].Str(), "not-found");
       EXPECT_TRUE(Version(r, "Alpha", "2.0")["program"].IsNull());
       const auto& f = FindingOf(r, "version-without-program");
       EXPECT_EQ(f["version"].Str(), "2.0");
       EXPECT_EQ(f["severity"].Str(), "error");
       EXPECT_EQ(Line(f).number, 8);
       EXPECT_EQ(r["summary"]["errors"].number, 1);
     }},
    // Each program started for several versions is named, at the line of its second version.
    {"ProgramsServeSeveralVersions",
     "[MODEL]\nSYS0=Alpha\nSYS1=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "FIRM1=3.0\nSOFT1=Configurator\nVERFILE1=3.0.0\n"
     "[PAN1]\nMOD=Beta\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM1=3.0\nSOFT1=Configurator\nVERFILE1=3.0.0\n",
     kUsual, 1, {"program-several-versions", "program-several-versions"},
     [](const Json& r) {
       const auto& findings = r["findings"].array;
       ASSERT_EQ(findings.size(), 2u);
       EXPECT_EQ(findings[0]["program"].Str(), "cfg21.exe");
       EXPECT_EQ(Line(findings[0]).number, 14);
       EXPECT_THAT(findings[0]["message"].Str(), testing::HasSubstr("cfg21.exe is the program the launcher starts for several versions: \"Alpha 1.0\" and \"Beta 1.0\""));
       EXPECT_EQ(findings[1]["program"].Str(), "cfg30.exe");
       EXPECT_EQ(Line(findings[1]).number, 17);
       EXPECT_THAT(findings[1]["message"].Str(), testing::HasSubstr("\"Alpha 3.0\" and \"Beta 3.0\""));
     }},
    // Listing order ignores case: a.exe comes before B.exe. Two copies of one program: a warning.
    {"ShadowedCopy", kOneVersion, {{"cfg21", "B.exe"}, {"cfg21", "a.exe"}}, 1, {"program-shadowed"},
     [](const Json& r) {
       const auto& v = Version(r, "Alpha", "1.0");
       EXPECT_EQ(v["program"].Str(), "a.exe");
       EXPECT_EQ(Candidate(v, "B.exe")["result"].Str(), "passed");
       EXPECT_FALSE(Candidate(v, "B.exe")["chosen"].boolean);
       EXPECT_EQ(FindingOf(r, "program-shadowed")["program"].Str(), "B.exe");
       EXPECT_EQ(Line(FindingOf(r, "program-shadowed")).number, 5);
       // What a copy is for: the program already there, under another label.
       EXPECT_THAT(FindingOf(r, "program-shadowed")["message"].Str(),
                   testing::HasSubstr("add the program already there: paneladd \"" + r["folder"].Str() + "\" \"" +
                                      r["panels"].Str() + "/a.exe\" --model \"Alpha\" --firm LABEL"));
     }},
    // Another program that passes too, and comes first: the version may start the wrong one.
    {"ShadowedByAnotherProgram",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator Plus Edition\nVERFILE0=2.1.0\n",
     {{"plus", "plus.exe"}, {"cfg21", "cfg21.exe"}}, 2, {"program-shadowed"},
     [](const Json& r) {
       // "Configurator" is a beginning of "Configurator Plus Edition" as well, and cfg21.exe sorts
       // before plus.exe, so the closer match loses. Because the two descriptions differ this is
       // an error, where identical copies give a warning.
       const auto& f = FindingOf(r, "program-shadowed");
       EXPECT_EQ(f["severity"].Str(), "error");
       EXPECT_EQ(f["program"].Str(), "plus.exe");
       EXPECT_THAT(f["message"].Str(), testing::HasSubstr("FileDescription \"Configurator Plus\" against \"Configurator\""));
     }},
    // A program that cannot be read does not hide the right one behind it.
    {"UnreadableProgram", kOneVersion, {{"notrans", "a-notrans.exe"}, {"cfg21", "cfg21.exe"}}, 1, {"unreadable-program"},
     [](const Json& r) {
       // The unreadable file sorts first, so finding cfg21.exe shows that the search went on past
       // it. It is also why programs[0] below is that file.
       const auto& v = Version(r, "Alpha", "1.0");
       EXPECT_EQ(v["program"].Str(), "cfg21.exe");
       EXPECT_EQ(Candidate(v, "a-notrans.exe")["result"].Str(), "unreadable");
       EXPECT_FALSE(Candidate(v, "a-notrans.exe")["error"].Str().empty());
       EXPECT_FALSE(r["programs"][0]["readable"].boolean);
     }},
    // A program without resources, and a text file named .exe (written by the test).
    {"NoVersionBlock", kOneVersion, {{"noblock", "noblock.exe"}, {"cfg21", "cfg21.exe"}}, 1, {"no-version-block"},
     [](const Json& r) {
       // One finding covers both files, listed by name; notes.exe is not in the row but is written
       // by the test body.
       const auto& f = FindingOf(r, "no-version-block");
       EXPECT_EQ(f["names"].array.size(), 2u);
       EXPECT_EQ(f["names"][0].Str(), "noblock.exe");
       EXPECT_EQ(f["names"][1].Str(), "notes.exe");
     }},
    {"EmptyDescription", "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=4.0\nSOFT0=Anything at all\nVERFILE0=4.0.0\n",
     {{"blank", "blank.exe"}}, 1, {"empty-description"},
     [](const Json& r) { EXPECT_EQ(Version(r, "Alpha", "4.0")["program"].Str(), "blank.exe"); }},
    {"NeverReadLines",
     "[MODEL]\nSYS0=Alpha\nSYS0=Beta\nSYSTEM=x\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRMWARE\n"
     "[Model]\nSYS1=Gamma\n[PANEL1]\nMOD=Delta\n",
     kCfg21, 1, {"duplicate-key", "duplicate-section", "no-equals", "unknown-key", "unknown-section"},
     [](const Json& r) {
       EXPECT_EQ(Line(FindingOf(r, "duplicate-key")).number, 3);
       EXPECT_EQ(Line(FindingOf(r, "unknown-key")).number, 4);
       EXPECT_EQ(Line(FindingOf(r, "no-equals")).number, 10);
       EXPECT_EQ(Line(FindingOf(r, "duplicate-section")).number, 11);
       EXPECT_EQ(Line(FindingOf(r, "unknown-section")).number, 13);
       EXPECT_THAT(FindingOf(r, "unknown-section")["message"].Str(), testing::HasSubstr("did you mean PAN1?"));
       EXPECT_THAT(FindingOf(r, "unknown-key")["message"].Str(), testing::Not(testing::HasSubstr("did you mean")));
     }},
    // Only ".exe" files directly in panels/ count; folders and hidden files do not.
    {"ProgramsAreExeFilesOnly", kOneVersion, {{"cfg21", ".hidden.exe"}, {"cfg21", "cfg21.exe1"}, {"cfg21", "CFG.EXE"}}, 0, {},
     [](const Json& r) {
       // One program is left of the four entries, counting the folder named folder.exe that the
       // test body adds. The extension matches in capitals too.
       EXPECT_EQ(r["programs"].array.size(), 1u);
       EXPECT_EQ(Version(r, "Alpha", "1.0")["program"].Str(), "CFG.EXE");
     }},
    // Ordinary files here, and read; the launcher on Windows passes them over, so the program
    // after them serves the version.
    {"NamesWindowsMapsToDevices", kOneVersion, {{"cfg21", "COM1.exe"}, {"cfg21", "aux.exe"}, {"cfg21", "zz.exe"}}, 1,
     {"device-name", "device-name"},
     [](const Json& r) {
       const auto& v = Version(r, "Alpha", "1.0");
       EXPECT_EQ(v["program"].Str(), "zz.exe");
       EXPECT_EQ(Candidate(v, "COM1.exe")["result"].Str(), "unreadable");
       const auto& f = FindingOf(r, "device-name");
       EXPECT_EQ(f["program"].Str(), "aux.exe");
       EXPECT_THAT(f["message"].Str(), testing::HasSubstr("Windows maps this name to a device"));
       EXPECT_THAT(f["message"].Str(), testing::HasSubstr("passes it over"));
       EXPECT_EQ(r["programs"][0]["fileVersion"].Str(), "2.1.05.7") << "read here";
     }},
    {"NoPanelsFolder", kTwoVersions, {}, 2, {"panels-missing"},
     [](const Json& r) {
       // Both versions get the status "no-panels", yet the report holds a single finding: the
       // missing folder is named once instead of one complaint for each version.
       EXPECT_FALSE(r["panelsListed"].boolean);
       EXPECT_EQ(Version(r, "Alpha", "1.0")["status"].Str(), "no-panels");
     }},
    {"NoCatalogue", nullptr, kUsual, 2, {"catalogue-missing"},
     [](const Json& r) { EXPECT_TRUE(r["models"].array.empty()); }},
    {"EmptyCatalogue", "", kCfg21, 2, {"no-models", "program-unused"},
     [](const Json& r) { EXPECT_TRUE(r["models"].array.empty()); }},
    // A typo that became a model is named beside the model it was meant to be; names whose
    // numbers differ are different models.
    {"NearModelNames",
     "[MODEL]\nSYS0=TouchLine 7\nSYS1=KP-300\nSYS2=KP-500\nSYS3=TuchLine 7\nSYS4=kp-300\nSYS5=TouchLine 8\n"
     "[PAN0]\nMOD=TouchLine 7\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n[PAN1]\nMOD=KP-300\n[PAN2]\nMOD=KP-500\n"
     "[PAN3]\nMOD=TuchLine 7\n[PAN4]\nMOD=kp-300\n[PAN5]\nMOD=TouchLine 8\n",
     kCfg21, 1, {"near-model-names", "near-model-names"},
     [](const Json& r) {
       const auto& typo = r["findings"][0];
       EXPECT_EQ(Line(typo).number, 5);
       EXPECT_EQ(typo["names"][0].Str(), "TouchLine 7");
       EXPECT_EQ(typo["names"][1].Str(), "TuchLine 7");
       EXPECT_THAT(typo["message"].Str(), testing::StartsWith("Models \"TouchLine 7\" (line 2) and \"TuchLine 7\" (line 5) are a typo apart"));
       const auto& cased = r["findings"][1];
       EXPECT_EQ(Line(cased).number, 6);
       EXPECT_THAT(cased["message"].Str(), testing::HasSubstr("\"KP-300\" (line 3) and \"kp-300\" (line 6) differ only in case or blanks"));
     }},
    // An allow comment accepts its codes for the line right below it, and only there; several in
    // a row go with the same line.
    {"AllowAboveTheLine",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "; panelcheck: allow program-several-versions\n;panelcheck:allow program-shadowed\n"
     "FIRM1=1.0 EU\nSOFT1=Configurator\nVERFILE1=2.1.0\n",
     {{"cfg21", "a.exe"}, {"cfg21", "b.exe"}}, 1, {"program-several-versions", "program-shadowed", "program-shadowed"},
     [](const Json& r) {
       EXPECT_TRUE(FindingOf(r, "program-several-versions")["accepted"].boolean);
       for (const auto& f : r["findings"].array) {
         if (f["code"].Str() == "program-shadowed") {
           EXPECT_EQ(f["accepted"].boolean, Line(f).number == 10) << Line(f).number;
         }
       }
       EXPECT_EQ(r["summary"]["accepted"].number, 2);
       EXPECT_EQ(r["summary"]["warnings"].number, 1);
     }},
    // Above a section's header: everything in that section, nothing elsewhere.
    {"AllowAboveTheSection",
     "[MODEL]\nSYS0=Alpha\nSYSTEM=x\n; panelcheck: allow unknown-key no-equals\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\n"
     "SOFT0=Configurator\nVERFILE0=2.1.0\nSOTF9=x\nFIRMWARE\n[PAN1]\nMOD=Alpha\n",
     kCfg21, 1, {"duplicate-mod", "no-equals", "unknown-key", "unknown-key"},
     [](const Json& r) {
       for (const auto& f : r["findings"].array) {
         EXPECT_EQ(f["accepted"].boolean, Line(f).number == 10 || Line(f).number == 11) << f["message"].Str();
       }
     }},
    // Before the first section: the findings that point at no line.
    {"AllowForFindingsWithoutALine", "; panelcheck: allow program-unused\n\n[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\n"
     "FIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n",
     kUsual, 0, {"program-unused"},
     [](const Json& r) { EXPECT_TRUE(FindingOf(r, "program-unused")["accepted"].boolean); }},
    // An allow that accepts nothing: not directly above its finding, a code that is not there, or
    // inside a section for a finding without a line.
    {"AllowThatAcceptsNothing",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\n; panelcheck: allow version-without-program, pan-gap program-unused\n\n"
     "FIRM0=1.0\nSOFT0=Configurator\nVERFILE0=3.0.0\n",
     kCfg21, 2, {"allow-unused", "program-unused", "version-without-program"},
     [](const Json& r) {
       const auto& f = FindingOf(r, "allow-unused");
       EXPECT_EQ(Line(f).number, 5);
       EXPECT_EQ(f["severity"].Str(), "warning");
       EXPECT_THAT(f["message"].Str(), testing::HasSubstr("accepts nothing for version-without-program, pan-gap and program-unused: no such finding points at line 6"));
       EXPECT_FALSE(FindingOf(r, "version-without-program")["accepted"].boolean);
       EXPECT_FALSE(FindingOf(r, "program-unused")["accepted"].boolean);
     }},
    // Saved as UTF-16 without a byte-order mark (the test writes kOneVersion so): the launcher
    // reads no model. With the mark it reads as meant.
    {"Utf16LeWithoutBom", kOneVersion, kCfg21, 2, {"program-unused", "utf16-without-bom"},
     [](const Json& r) {
       EXPECT_TRUE(r["models"].array.empty());
       EXPECT_THAT(FindingOf(r, "utf16-without-bom")["message"].Str(),
                   testing::StartsWith("The catalogue is saved as UTF-16 (little-endian) without a byte-order mark: the launcher reads it as one-byte text"));
       EXPECT_THAT(FindingOf(r, "utf16-without-bom")["message"].Str(), testing::HasSubstr("choose UTF-8, or UTF-16 with a byte-order mark"));
     }},
    {"Utf16BeWithoutBom", kOneVersion, kCfg21, 2, {"program-unused", "utf16-without-bom"},
     [](const Json& r) { EXPECT_THAT(FindingOf(r, "utf16-without-bom")["message"].Str(), testing::HasSubstr("UTF-16 (big-endian)")); }},
    {"Utf16LeWithBom", kOneVersion, kCfg21, 0, {}},
    // Quotes, backslashes and control characters come back intact through the JSON.
    {"EscapedValues", "[MODEL]\nSYS0=Al\"pha\\ \x01\n[PAN0]\nMOD=Al\"pha\\ \x01\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n",
     kCfg21, 0, {}, [](const Json& r) { EXPECT_EQ(r["models"][0]["name"].Str(), "Al\"pha\\ \x01"); }},
};
// clang-format on

class PanelCheck : public testing::TestWithParam<Case> {};

// `ini` as UTF-16 in the byte order the case's name says, with a byte-order mark when it says so.
std::string Utf16(const std::string& name, const std::string& ini) {
  const bool bigEndian = name.find("Be") != std::string::npos;
  std::string out = name.find("WithBom") != std::string::npos ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char c : ini) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// The summary's counts of versions come from what the findings say, not from a count of their
// own: a version that may start another program is one with a program-shadowed error, and is
// never counted as starting its program.
void ExpectSummaryAgreesWithFindings(const Json& report, const std::string& summaryText) {
  long long versions = 0;
  long long nothing = 0;
  long long mayStartAnother = 0;
  for (const auto& m : report["models"].array) {
    for (const auto& v : m["versions"].array) {
      ++versions;
      nothing += v["status"].Str() == "found" ? 0 : 1;
    }
  }
  for (const auto& f : report["findings"].array) {
    mayStartAnother += f["code"].Str() == "program-shadowed" && f["severity"].Str() == "error" ? 1 : 0;
  }
  const long long starts = versions - nothing - mayStartAnother;
  const auto& summary = report["summary"];
  EXPECT_EQ(summary["versions"].number, versions);
  EXPECT_EQ(summary["versionsWithProgram"].number, starts);
  EXPECT_EQ(summary["versionsMayStartAnother"].number, mayStartAnother);
  EXPECT_EQ(summary["versionsStartingNothing"].number, nothing);
  if (versions == 0) return;
  std::string line = "\nVersions  " + std::to_string(versions) + " offered: " + std::to_string(starts) +
                     (starts == 1 ? " starts its program" : " start their program");
  if (mayStartAnother > 0) line += ", " + std::to_string(mayStartAnother) + " may start another program";
  if (nothing > 0) line += ", " + std::to_string(nothing) + " start nothing";
  EXPECT_THAT(summaryText, testing::HasSubstr(line + "\n"));
}

TEST_P(PanelCheck, ReportsTheFindingsAndChangesNothing) {
  const Case& c = GetParam();
  Folder folder(c.name);
  if (c.ini) folder.Write("Panel.ini", c.name.rfind("Utf16", 0) == 0 ? Utf16(c.name, c.ini) : c.ini);
  for (const auto& [fixture, name] : c.programs) folder.Program(fixture, name);
  if (c.name == "ProgramsAreExeFilesOnly") fs::create_directories(folder.Path() / "panels" / "folder.exe");
  if (c.name == "NoPanelsFolder") folder.Write("panels.txt", "not a folder");
  if (c.name == "NoVersionBlock") folder.Write("panels/notes.exe", "Notes for the site, not a program");
  // Older times than "now", so that a write would show even within the clock's resolution.
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  const Snapshot before = Take(folder.Path());

  // The folder as an argument, and as the current folder.
  const ToolRun run = RunPanelCheck(fs::temp_directory_path(), "--json " + ShellQuote(folder.Path().string()));
  const ToolRun here = RunPanelCheck(folder.Path(), "--json");
  const ToolRun text = RunPanelCheck(folder.Path(), "");
  const ToolRun quiet = RunPanelCheck(folder.Path(), "--quiet");

  EXPECT_EQ(run.status, c.exitCode);
  EXPECT_EQ(here.status, c.exitCode);
  EXPECT_EQ(text.status, c.exitCode);
  EXPECT_EQ(quiet.status, c.exitCode);
  // The summary, which --quiet prints alone, opens the report and names every finding but the
  // accepted ones, which the full report lists after it.
  EXPECT_EQ(text.out.substr(0, quiet.out.size()), quiet.out);
  EXPECT_THAT(quiet.out, testing::HasSubstr("exit status " + std::to_string(c.exitCode) + "\n"));
  EXPECT_EQ(run.out, here.out);
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << "colour on a pipe";
  Json report;
  ASSERT_NO_THROW(report = ParseJson(run.out)) << run.out;
  EXPECT_EQ(Codes(report), c.codes) << run.out;
  EXPECT_EQ(report["summary"]["exitCode"].number, c.exitCode);
  for (const auto& f : report["findings"].array) {
    if (!f["accepted"].boolean) {
      EXPECT_THAT(quiet.out, testing::HasSubstr("  " + f["code"].Str() + "  ")) << quiet.out;
      continue;
    }
    EXPECT_THAT(quiet.out, testing::Not(testing::HasSubstr(f["message"].Str()))) << quiet.out;
    EXPECT_THAT(text.out.substr(quiet.out.size()), testing::HasSubstr(f["message"].Str())) << text.out;
  }
  ExpectSummaryAgreesWithFindings(report, quiet.out);
  if (c.check) c.check(report);
  EXPECT_TRUE(Take(folder.Path()) == before) << "panelcheck changed the folder";
}

// Names each test after its row in place of a bare index, so a failure or a filter shows the case
// directly.
INSTANTIATE_TEST_SUITE_P(Catalogues, PanelCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(PanelCheckCommandLine, HelpBadOptionsAndMissingFolder) {
  const auto tmp = fs::temp_directory_path();
  const ToolRun help = RunPanelCheck(tmp, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: panelcheck"), std::string::npos);
  EXPECT_THAT(help.out, testing::HasSubstr("  3  a bad command line"));
  // 3 is the check's own failure: 2 means errors found in the folder.
  for (const char* arguments : {"--frobnicate", "one two", "--quiet --json"}) {
    EXPECT_EQ(RunPanelCheck(tmp, arguments).status, 3) << arguments;
  }
  const ToolRun missing = RunPanelCheck(tmp, "--json /nonexistent/panelcheck/folder");
  EXPECT_EQ(missing.status, 3);
  const Json report = ParseJson(missing.out);
  EXPECT_EQ(Codes(report), std::vector<std::string>{"folder-missing"});
  EXPECT_EQ(report["summary"]["exitCode"].number, 3);
  // The text report of a check that could not be made is its reason, on standard error alone.
  const ToolRun text = RunPanelCheck(tmp, "/nonexistent/panelcheck/folder");
  EXPECT_EQ(text.status, 3);
  EXPECT_EQ(text.out, "");
  const ToolRun told = RunShell(ShellQuote(PANELCHECK_EXE) + " /nonexistent/panelcheck/folder 2>&1 >/dev/null");
  EXPECT_EQ(told.out, "panelcheck: No folder /nonexistent/panelcheck/folder\n");
}

// `script` gives panelcheck a terminal as its standard output.
TEST(PanelCheckCommandLine, ColoursOnlyOnATerminalWithoutNoColorOrADumbTerminal) {
  if (RunShell("command -v script >/dev/null").status != 0) GTEST_SKIP() << "no script(1) to make a terminal";
  Folder folder("colour");
  folder.Write("Panel.ini", kOneVersion);
  folder.Program("cfg21", "cfg21.exe");
  const auto onTerminal = [&](const std::string& environment) {
    return RunShell("cd " + ShellQuote(folder.Path().string()) + " && " + environment + " script -q -e -c " +
                    ShellQuote(ShellQuote(PANELCHECK_EXE)) + " /dev/null");
  };
  const ToolRun coloured = onTerminal("env -u NO_COLOR");
  EXPECT_EQ(coloured.status, 0);
  EXPECT_NE(coloured.out.find('\x1b'), std::string::npos);
  // NO_COLOR counts only when it is not empty.
  const ToolRun emptyNoColor = onTerminal("env NO_COLOR=");
  EXPECT_EQ(emptyNoColor.status, 0);
  EXPECT_NE(emptyNoColor.out.find('\x1b'), std::string::npos);
  for (const char* setting : {"NO_COLOR=1", "TERM=dumb"}) {
    const ToolRun plain = onTerminal(std::string("env ") + setting);
    EXPECT_EQ(plain.status, 0) << setting;
    EXPECT_NE(plain.out.find("cfg21.exe"), std::string::npos) << setting;
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << setting;
  }
}

// What a POSIX panels folder can hold under a program's name besides programs. Nothing blocks
// (an open of a FIFO would wait for a writer forever), nothing stops the report, and a file that
// cannot be read is reported as that, not as a program of another maker.
TEST(PanelCheckHostileFolder, SkipsWhatItCannotReadWithTheReasonAndKeepsNamesAsBytes) {
  Folder folder("hostile");
  fs::permissions(folder.Path(), fs::perms::all);  // another user may look inside
  folder.Write("Panel.ini", kOneVersion);
  folder.Program("cfg21", "zz-cfg21.exe");
  folder.Program("cfg30", "caf\xE9.exe");  // Latin-1: not UTF-8
  folder.Program("cfg21", "secret.exe");
  fs::permissions(folder.Path() / "panels" / "secret.exe", fs::perms::owner_read);
  const fs::path panels = folder.Path() / "panels";
  fs::permissions(panels, fs::perms::all);
  ASSERT_EQ(::mkfifo((panels / "fifo.exe").c_str(), 0644), 0);
  const UniqueFileDescriptor sock(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT((panels / "socket.exe").string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, (panels / "socket.exe").c_str());
  ASSERT_EQ(::bind(sock.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("loop.exe", panels / "loop.exe");
  fs::create_symlink("nowhere.exe", panels / "dangling.exe");

  // As another user when we are root, who may read anything.
  const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const auto run = [&](const std::string& options) {
    return RunShell("cd " + ShellQuote(folder.Path().string()) + " && " + as + ShellQuote(Panelcheck(as)) + " " +
                    options + " 2>/dev/null");
  };
  const ToolRun json = run("--json");
  const ToolRun text = run("");
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(text.status, 1);
  Json report;
  ASSERT_NO_THROW(report = ParseJson(json.out)) << json.out;
  std::vector<std::string> expected{"program-unused"};  // caf\xE9.exe, of a version not in the catalogue
  expected.resize(6, "unreadable-program");
  EXPECT_EQ(Codes(report), expected) << json.out;
  const auto& v = Version(report, "Alpha", "1.0");
  EXPECT_EQ(v["program"].Str(), "zz-cfg21.exe");
  struct Unreadable {
    const char* name;
    const char* error;
  };
  for (const Unreadable& u : {Unreadable{"fifo.exe", "The file is not a regular file (a pipe, socket or device)."},
                              Unreadable{"socket.exe", "The file is not a regular file (a pipe, socket or device)."},
                              Unreadable{"loop.exe", "The name of the file cannot be resolved by the system."},
                              Unreadable{"dangling.exe", "The system cannot find the file specified."},
                              Unreadable{"secret.exe", "Access is denied."}}) {
    SCOPED_TRACE(u.name);
    EXPECT_EQ(Candidate(v, u.name)["result"].Str(), "unreadable");
    EXPECT_EQ(Candidate(v, u.name)["error"].Str(), u.error);
  }
  // The name that is not UTF-8 is read (its program fails the version test, not "unreadable")
  // and shown with its byte escaped.
  EXPECT_NE(json.out.find("\"caf\\uDCE9.exe\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"result\": \"version\""), std::string::npos) << json.out;
  EXPECT_NE(text.out.find("caf\\xE9.exe   version"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("fifo.exe"), std::string::npos) << text.out;
}

// The launcher makes the panels folder its current folder, which Windows refuses past 258
// characters: it then finds nothing.
TEST(PanelCheckLongPath, APanelsFolderPastWhatWindowsTakesAsCurrentFolderIsAnError) {
  for (const size_t length : {size_t{258}, size_t{259}}) {
    SCOPED_TRACE(length);
    Folder folder("long-path");
    const size_t rest = length - folder.Path().string().size() - std::string("//panels").size();
    const fs::path site = folder.Path() / std::string(rest, 'd');
    ASSERT_EQ((site / "panels").string().size(), length);
    folder.Write(fs::relative(site / "Panel.ini", folder.Path()).string(), kOneVersion);
    fs::create_directories(site / "panels");
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / "cfg21.exe", site / "panels" / "cfg21.exe");
    const ToolRun run = RunPanelCheck(site, "--json");
    Json report;
    ASSERT_NO_THROW(report = ParseJson(run.out)) << run.out;
    if (length > 258) {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(Codes(report), std::vector<std::string>{"panels-path-too-long"});
      EXPECT_THAT(FindingOf(report, "panels-path-too-long")["message"].Str(), testing::HasSubstr("at most 258"));
    } else {
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_TRUE(Codes(report).empty()) << run.out;
    }
  }
}

// Something stands under the catalogue's name but cannot be read as a file, which gives a
// different code from a missing one. The folder has no panels either, yet the catalogue's finding
// is the only one.
TEST(PanelCheckCommandLine, CatalogueThatIsAFolderIsAnError) {
  Folder folder("catalogue-folder");
  fs::create_directories(folder.Path() / "Panel.ini");
  const ToolRun run = RunPanelCheck(folder.Path(), "--json");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Codes(ParseJson(run.out)), std::vector<std::string>{"catalogue-unreadable"});
}

// A folder the check cannot look into stops the check (3); one it can, without a catalogue, is an
// error found (2).
TEST(PanelCheckCommandLine, FolderThatCannotBeReadStopsTheCheck) {
  Folder folder("unreadable-folder");
  fs::permissions(folder.Path(), fs::perms::none);
  const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const ToolRun run =
      RunShell(as + ShellQuote(Panelcheck(as)) + " --json " + ShellQuote(folder.Path().string()) + " 2>/dev/null");
  fs::permissions(folder.Path(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(Codes(ParseJson(run.out)), std::vector<std::string>{"folder-unreadable"});
}

// A generated site: model m is [PANm], "Site Model m", with up to 100 versions; version v of it,
// "Vm.v", is served by its own program siteNNN.exe (NNN = 100 m + v), a copy of the fixture
// site.exe whose FileDescription "Site Program 000" and FileVersion "1.0.0.000" get the number NNN.
class Site {
 public:
  // Lays out the catalogue in memory, one element for each line without its line end, so a test
  // can plant mistakes before Write. Names, labels and files follow from one running number:
  // program 150 is V1.50 in [PAN1], served by site150.exe.
  explicit Site(int programs) {
    ini_ = {"; A generated site", "[MODEL]"};
    // Rounds up to whole models: 299 and 300 programs both give 3, and 301 would give 4.
    const int models = (programs + 99) / 100;
    for (int m = 0; m < models; ++m) ini_.push_back("SYS" + std::to_string(m) + "=Site Model " + std::to_string(m));
    for (int m = 0; m < models; ++m) {
      ini_.push_back("");
      ini_.push_back("[PAN" + std::to_string(m) + "]");
      ini_.push_back("MOD=Site Model " + std::to_string(m));
      // The second condition ends the last model early: with 299 programs [PAN2] stops at version
      // 98.
      for (int v = 0; v < 100 && 100 * m + v < programs; ++v) {
        const auto n = std::to_string(v);
        ini_.push_back("FIRM" + n + "=V" + std::to_string(m) + "." + n);
        ini_.push_back("SOFT" + n + "=Site Program " + Number(100 * m + v));
        // Equal for all versions, so the number in the software name alone decides which program
        // belongs to which version.
        ini_.push_back("VERFILE" + n + "=1.0.0");
      }
    }
    for (int i = 0; i < programs; ++i) programs_.push_back({"site" + Number(i) + ".exe", i, i});
  }

  // Pads to three digits: 7 becomes "007" and 42 "042". The min keeps the unsigned subtraction
  // from wrapping for longer numbers, but Patch needs texts of equal length, so program numbers
  // end at 999.
  static std::string Number(int n) {
    std::string text = std::to_string(n);
    return std::string(3 - std::min<size_t>(3, text.size()), '0') + text;
  }
  // The index of the line `key` of [section] (keys and sections as written here).
  size_t At(const std::string& section, const std::string& key) const {
    // Finds the header first, then the first later line that starts with the key. The "=" in the
    // comparison keeps FIRM5 from matching FIRM50. The search runs on beyond the next header, so
    // `key` must be one that the section has.
    size_t i = 0;
    while (i < ini_.size() && ini_[i] != "[" + section + "]") ++i;
    while (++i < ini_.size() && ini_[i].rfind(key + "=", 0) != 0) {
    }
    if (i >= ini_.size()) throw std::runtime_error("no " + key + " in " + section);
    return i;
  }
  // Compares the whole text of a line and counts from 1, as the report does. Ask after the
  // mistakes are planted, since removing lines moves those below them.
  size_t LineOf(const std::string& text) const {
    const auto at = std::find(ini_.begin(), ini_.end(), text);
    if (at == ini_.end()) throw std::runtime_error("no line " + text);
    return static_cast<size_t>(at - ini_.begin()) + 1;
  }
  std::vector<std::string>& Ini() { return ini_; }
  // Description and version are given apart, so that a file can pose as another program's double:
  // the same description with a different last part in its version.
  void AddProgram(const std::string& name, int description, int version) {
    programs_.push_back({name, description, version});
  }

  // Writes the catalogue and makes one patched copy of the fixture for each program. The fixture
  // is read once and copied in memory, since a site has about 300 programs.
  void Write(const Folder& folder) const {
    std::string text;
    for (const auto& line : ini_) text += line + "\r\n";
    folder.Write("Panel.ini", text);
    std::ifstream in(fs::path(PANELCHECK_PROGRAMS) / "site.exe", std::ios::binary);
    const std::string fixture{std::istreambuf_iterator<char>(in), {}};
    fs::create_directories(folder.Path() / "panels");
    for (const auto& p : programs_) {
      std::string bytes = fixture;
      Patch(bytes, "Site Program 000", "Site Program " + Number(p.description));
      Patch(bytes, "1.0.0.000", "1.0.0." + Number(p.version));
      std::ofstream(folder.Path() / "panels" / p.name, std::ios::binary) << bytes;
    }
  }

 private:
  struct Program {
    std::string name;
    int description;
    int version;
  };
  // Every occurrence of `from` as UTF-16LE, replaced by `to` of the same length.
  static void Patch(std::string& bytes, const std::string& from, const std::string& to) {
    // Puts a zero byte after each character, which is right for the ASCII texts used here and for
    // nothing beyond them.
    const auto wide = [](const std::string& text) {
      std::string out;
      for (char c : text) out += std::string{c, '\0'};
      return out;
    };
    const std::string needle = wide(from);
    const std::string replacement = wide(to);
    size_t found = 0;
    // Going on from at + 1 ends the loop even for number 000, where the replacement equals the
    // text searched for and would be found again at the same place.
    for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1), ++found) {
      // Equal lengths leave the file's size and the position of everything behind the text
      // unchanged, so the program's internal structure still fits.
      bytes.replace(at, needle.size(), replacement);
    }
    // If the fixture lost its placeholder text, the generated programs would all be alike and the
    // tests would fail in confusing ways; this names the cause.
    if (found == 0) throw std::runtime_error("site.exe has no " + from);
  }

  std::vector<std::string> ini_;
  // Independent of ini_: a planted change to the catalogue leaves the files in panels as they are,
  // which is how unused programs come about.
  std::vector<Program> programs_;
};

// A finding the summary must show: its code, the catalogue line it names (none when `line` is
// empty) and some of its words.
struct Shown {
  std::string code;
  std::string line;  // the catalogue's text of that line
  std::string says;
};

struct SiteCase {
  std::string name;
  int programs;
  // Gets the finished site and changes it before anything is written to disk.
  std::function<void(Site&)> plant;
  int exitCode;
  std::vector<Shown> findings;
  std::vector<std::string> summary;  // lines of the summary, blanks at their ends removed
};

std::ostream& operator<<(std::ostream& out, const SiteCase& c) { return out << c.name; }

// clang-format off
const std::vector<SiteCase> kSites = {
    {"Clean", 300, [](Site&) {}, 0, {},
     {"Models    3 offered", "Versions  300 offered: 300 start their program",
      "Programs  300 in panels: 300 started for a version", "0 errors, 0 warnings: exit status 0"}},
    // 300 programs, three mistakes: a misspelt key, a program whose entry was forgotten, and a
    // second program that passes for V1.50 but comes after the one started.
    {"ThreeMistakes", 299,
     [](Site& site) {
       site.Ini()[site.At("PAN1", "VERFILE57")] = "VERFIEL57=1.0.0";
       auto& ini = site.Ini();
       ini.erase(ini.begin() + static_cast<long>(site.At("PAN2", "FIRM98")), ini.begin() + static_cast<long>(site.At("PAN2", "VERFILE98")) + 1);
       site.AddProgram("site150a.exe", 150, 777);
     },
     2,
     {{"unknown-key", "VERFIEL57=1.0.0", "VERFIEL57 in [PAN1] is not a key the launcher reads; did you mean VERFILE57?"},
      {"program-unused", "", "site298.exe"},
      {"program-shadowed", "FIRM50=V1.50", "site150a.exe passes the same tests and is never started for it (FileVersion \"1.0.0.777\" against \"1.0.0.150\""},
      {"mispaired", "FIRM57=V1.57", "FIRM58, FIRM59, FIRM60 and 38 more are paired with other numbers' values too"},
      {"version-unpaired", "FIRM99=V1.99", "has no VERFILE value"}},
     {"Versions  298 offered: 296 start their program, 1 may start another program, 1 start nothing",
      "Programs  300 in panels: 297 started for a version, 1 only ever shadowed by another, 2 not used by any version"}},
    {"SectionNameTypo", 300, [](Site& site) { site.Ini()[1] = "[MODLE]"; }, 2,
     {{"unknown-section", "[MODLE]", "[MODLE] is never read: the launcher reads [MODEL] and [PAN0] to [PAN99]; did you mean MODEL?"},
      {"no-models", "", "the launcher's model list is empty"},
      {"program-unused", "", "site000.exe, site001.exe, site002.exe and 297 more are not used by any version"}},
     {"Models    0 offered", "Versions  0 offered"}},
    {"ModelNameTypo", 300, [](Site& site) { site.Ini()[site.At("PAN1", "MOD")] = "MOD=Site Modle 1"; }, 2,
     {{"model-without-section", "SYS1=Site Model 1", "did you mean \"Site Modle 1\"?"},
      {"section-not-offered", "MOD=Site Modle 1", "did you mean \"Site Model 1\"?"},
      {"program-unused", "", "site100.exe, site101.exe, site102.exe and 97 more"}},
     {"Models    3 offered, 1 of them with no versions"}},
};
// clang-format on

class PanelCheckSite : public testing::TestWithParam<SiteCase> {};

// Every mistake is in the first 20 lines, with its line in the catalogue.
TEST_P(PanelCheckSite, SummaryNamesEveryMistakeWithItsLineFirst) {
  // The order matters: plant changes the lines in memory, Write puts them on disk, and LineOf
  // below reads the changed lines again for the expected numbers.
  const SiteCase& c = GetParam();
  Site site(c.programs);
  c.plant(site);
  Folder folder("site-" + c.name);
  site.Write(folder);
  const ToolRun text = RunPanelCheck(folder.Path(), "");
  const ToolRun quiet = RunPanelCheck(folder.Path(), "--quiet");
  EXPECT_EQ(text.status, c.exitCode);
  EXPECT_EQ(quiet.status, c.exitCode);
  std::vector<std::string> lines;
  std::istringstream in(text.out);
  // Keeps the first 20 lines and drops the rest, so a finding further down counts as not shown.
  for (std::string line; std::getline(in, line) && lines.size() < 20;) lines.push_back(line);
  std::string first;
  for (const auto& line : lines) first += line + "\n";
  // The short output must be exactly the beginning of the full one, so what holds for the first
  // lines applies to both.
  EXPECT_EQ(text.out.substr(0, quiet.out.size()), quiet.out);
  EXPECT_LE(std::count(quiet.out.begin(), quiet.out.end(), '\n'), 20) << quiet.out;
  for (const auto& shown : c.findings) {
    SCOPED_TRACE(shown.code);
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
      // Code and words have to be on the same line, since one report can hold several findings
      // with similar words.
      return line.find("  " + shown.code + "  ") != std::string::npos && line.find(shown.says) != std::string::npos;
    });
    // An assertion that stops the test, because the iterator is dereferenced below.
    ASSERT_NE(at, lines.end()) << first;
    if (shown.line.empty()) {
      EXPECT_EQ(at->find("line "), std::string::npos) << *at;
    } else {
      EXPECT_EQ(at->rfind("  line " + std::to_string(site.LineOf(shown.line)) + " ", 0), 0u) << *at;
    }
  }
  // The line breaks on both sides make this a comparison of whole lines, so text added at the end
  // of a summary line fails the test.
  for (const auto& expected : c.summary) EXPECT_THAT(first, testing::HasSubstr("\n" + expected + "\n"));
}

INSTANTIATE_TEST_SUITE_P(GeneratedSites, PanelCheckSite, testing::ValuesIn(kSites),
                         [](const testing::TestParamInfo<SiteCase>& param) { return param.param.name; });

// A site as an installer leaves it (sites/planted.ini): each mistake is named within the first
// 20 lines with its line in the catalogue. Mended (sites/mended.ini), the program it serves two
// labels with on purpose, accepted there, leaves it clean.
class PlantedSite {
 public:
  explicit PlantedSite(const std::string& name, const std::string& ini) : folder_(name) {
    std::ifstream in(fs::path(PANELCHECK_SITES) / ini, std::ios::binary);
    text_.assign(std::istreambuf_iterator<char>(in), {});
    folder_.Write("Panel.ini", text_);
  }
  const Folder& Site() const { return folder_; }
  const std::string& Text() const { return text_; }
  // The line of the catalogue that reads `line`.
  size_t LineOf(const std::string& line) const {
    std::istringstream in(text_);
    size_t n = 0;
    for (std::string read; std::getline(in, read);) {
      ++n;
      if (read == line) return n;
    }
    throw std::runtime_error("no line " + line);
  }

 private:
  Folder folder_;
  std::string text_;
};

std::vector<std::string> FirstLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line) && lines.size() < count;) lines.push_back(line);
  return lines;
}

TEST(PanelCheckPlantedSite, NamesEachMistakeAtItsLineAndTheMendedSiteIsClean) {
  PlantedSite planted("planted", "planted.ini");
  for (const char* program : {"cfg21", "cfg30", "cfg30b", "short", "padded"}) {
    planted.Site().Program(program, std::string(program) + ".exe");
  }
  planted.Site().Program("short", "short_copy.exe");
  const ToolRun run = RunPanelCheck(planted.Site().Path(), "");
  EXPECT_EQ(run.status, 2);
  const auto lines = FirstLines(run.out, 20);
  std::string first;
  for (const auto& line : lines) first += line + "\n";
  for (const Shown& shown : {
           Shown{"near-model-names", "SYS3=TuchLine 7",
                 "Models \"TouchLine 7\" (line 5) and \"TuchLine 7\" (line 8) are a typo apart"},
           Shown{"program-shadowed", "FIRM1=3.0b",
                 "version \"3.0b\": the launcher starts cfg30.exe, the first by name; cfg30b.exe passes"},
           Shown{"mispaired", "FIRM1=V6.0", "[PAN2] SOFT1 is missing: the launcher pairs FIRM1 \"V6.0\" with SOFT2"},
           Shown{"program-shadowed", "FIRM0=V7.1", "add the program already there: paneladd \""},
       }) {
    SCOPED_TRACE(shown.code);
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("  " + shown.code + "  ") != std::string::npos && line.find(shown.says) != std::string::npos;
    });
    ASSERT_NE(at, lines.end()) << first;
    EXPECT_EQ(at->rfind("  line " + std::to_string(planted.LineOf(shown.line)) + " ", 0), 0u) << *at;
  }
  EXPECT_THAT(first,
              testing::HasSubstr(
                  "\nVersions  8 offered: 5 start their program, 2 may start another program, 1 start nothing\n"));
  EXPECT_THAT(first, testing::HasSubstr("\n4 errors, 4 warnings, 1 accepted: exit status 2\n"));
  // The accepted alias right after the summary, at the line its comment stands above.
  EXPECT_THAT(run.out, testing::HasSubstr("\nAccepted (1)\n  line " + std::to_string(planted.LineOf("FIRM1=V2.1 EU")) +
                                          "  program-several-versions  cfg21.exe is the program"));

  // The same catalogue saved as UTF-16 without a byte-order mark.
  PlantedSite utf16("planted-utf16", "planted.ini");
  std::string wide;
  for (const char c : utf16.Text()) wide += std::string{c, '\0'};
  utf16.Site().Write("Panel.ini", wide);
  utf16.Site().Program("cfg21", "cfg21.exe");
  const ToolRun saved = RunPanelCheck(utf16.Site().Path(), "");
  EXPECT_EQ(saved.status, 2);
  std::string utf16First;
  for (const auto& line : FirstLines(saved.out, 20)) utf16First += line + "\n";
  EXPECT_THAT(utf16First,
              testing::HasSubstr(
                  "  utf16-without-bom  The catalogue is saved as UTF-16 (little-endian) without a byte-order mark"));

  PlantedSite mended("mended", "mended.ini");
  for (const char* program : {"cfg21", "cfg30", "short", "padded"}) {
    mended.Site().Program(program, std::string(program) + ".exe");
  }
  const ToolRun clean = RunPanelCheck(mended.Site().Path(), "--quiet");
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_THAT(clean.out, testing::HasSubstr("\n0 errors, 0 warnings, 1 accepted: exit status 0\n"));
  // Without its allow comment the alias is a warning again.
  std::string withoutAllow = mended.Text();
  withoutAllow.erase(withoutAllow.find("; panelcheck: allow"),
                     std::string("; panelcheck: allow program-several-versions\n").size());
  mended.Site().Write("Panel.ini", withoutAllow);
  EXPECT_EQ(RunPanelCheck(mended.Site().Path(), "--quiet").status, 1);
}

}  // namespace
