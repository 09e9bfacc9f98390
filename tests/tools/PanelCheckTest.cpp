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
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MiniJson.h"
#include "ToolRun.h"
#include "base/HandlesPosix.h"

namespace fs = std::filesystem;

namespace {

// Runs the real panelcheck in `cwd` (its current folder) with `arguments`.
ToolRun RunPanelCheck(const fs::path& cwd, const std::string& arguments) {
  return RunShell("cd " + ShellQuote(cwd.string()) + " && " + ShellQuote(PANELCHECK_EXE) + " " + arguments +
                  " 2>/dev/null");
}

// Everything panelcheck could have touched: names, sizes, times and contents.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;
Snapshot Take(const fs::path& root) {
  Snapshot snapshot;
  if (!fs::exists(root)) return snapshot;
  snapshot["."] = {"dir", fs::last_write_time(root)};
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string content = "dir";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), {});
    }
    snapshot[fs::relative(entry.path(), root).string()] = {content, entry.last_write_time()};
  }
  return snapshot;
}

class Folder {
 public:
  explicit Folder(const std::string& name) {
    path_ = fs::temp_directory_path() / ("panelcheck-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& Path() const { return path_; }

  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }
  void Program(const std::string& fixture, const std::string& name) const {
    fs::create_directories(path_ / "panels");
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / (fixture + ".exe"), path_ / "panels" / name);
  }

 private:
  fs::path path_;
};

std::vector<std::string> Codes(const Json& report) {
  std::vector<std::string> codes;
  for (const auto& f : report["findings"].array) codes.push_back(f["code"].Str());
  std::sort(codes.begin(), codes.end());
  return codes;
}

const Json& Version(const Json& report, const std::string& model, const std::string& label) {
  for (const auto& m : report["models"].array) {
    if (m["name"].Str() != model) continue;
    for (const auto& v : m["versions"].array) {
      if (v["label"].Str() == label) return v;
    }
  }
  throw std::runtime_error("no version " + model + " " + label);
}

const Json& Candidate(const Json& version, const std::string& program) {
  for (const auto& c : version["candidates"].array) {
    if (c["program"].Str() == program) return c;
  }
  throw std::runtime_error("no candidate " + program);
}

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

struct Case {
  std::string name;
  const char* ini;                                            // nullptr: no Panel.ini
  std::vector<std::pair<std::string, std::string>> programs;  // fixture, name in panels/
  int exitCode;
  std::vector<std::string> codes;  // every finding expected, sorted
  std::function<void(const Json&)> check = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

const std::vector<std::pair<std::string, std::string>> kUsual{{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}};

// One row per case: clang-format would put each field of a row on its own line.
// clang-format off
const std::vector<Case> kCases = {
    {"Clean", kTwoVersions, {{"cfg21", "cfg21.exe"}, {"cfg30", "cfg30.exe"}, {"acme", "acme.exe"}, {"plus", "plus.exe"}}, 0, {},
     [](const Json& r) {
       const auto& v1 = Version(r, "Alpha", "1.0");
       EXPECT_EQ(v1["status"].Str(), "found");
       EXPECT_EQ(v1["program"].Str(), "cfg21.exe");
       EXPECT_EQ(Candidate(v1, "acme.exe")["result"].Str(), "maker");
       EXPECT_EQ(Candidate(v1, "acme.exe")["companyName"].Str(), "Acme");
       EXPECT_EQ(Candidate(v1, "plus.exe")["result"].Str(), "name");
       EXPECT_EQ(Candidate(v1, "plus.exe")["fileDescription"].Str(), "Configurator Plus");
       EXPECT_EQ(Candidate(v1, "cfg30.exe")["result"].Str(), "version");
       EXPECT_EQ(Candidate(v1, "cfg30.exe")["compared"].Str(), "3.0.0");
       EXPECT_EQ(Candidate(v1, "cfg30.exe")["verFile"].Str(), "2.1.0");
       EXPECT_TRUE(Candidate(v1, "cfg21.exe")["chosen"].boolean);
       EXPECT_EQ(Version(r, "Alpha", "2.0")["program"].Str(), "cfg30.exe");
       EXPECT_EQ(r["summary"]["versionsWithProgram"].number, 2);
     }},
    // The maker may stand in LegalCopyright alone, and a description may be a beginning of the name.
    {"MakerInCopyrightAndShortDescription",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator Plus Edition\nVERFILE0=2.1.0\n",
     {{"plus", "plus.exe"}}, 0, {},
     [](const Json& r) { EXPECT_EQ(Version(r, "Alpha", "1.0")["program"].Str(), "plus.exe"); }},
    {"PanGap",
     "[MODEL]\nSYS0=Alpha\nSYS1=Gamma\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "[PAN2]\nMOD=Gamma\nFIRM0=3.0\nSOFT0=Configurator\nVERFILE0=3.0.0\n",
     kUsual, 1, {"model-without-section", "pan-gap"},
     [](const Json& r) {
       EXPECT_EQ(FindingOf(r, "pan-gap")["section"].Str(), "PAN2");
       EXPECT_TRUE(r["models"][1]["section"].IsNull());
       EXPECT_TRUE(r["models"][1]["versions"].array.empty());
     }},
    {"ModelWithoutSection", "[MODEL]\nSYS0=Alpha\nSYS3=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n",
     kUsual, 1, {"model-without-section"},
     [](const Json& r) { EXPECT_EQ(FindingOf(r, "model-without-section")["model"].Str(), "Beta"); }},
    {"SectionNotOffered", "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n[PAN1]\nMOD=Beta\n",
     kUsual, 1, {"section-not-offered"}},
    {"DuplicateMod",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "[PAN1]\nMOD=Alpha\nFIRM0=2.0\nSOFT0=Configurator\nVERFILE0=3.0.0\n",
     kUsual, 1, {"duplicate-mod"},
     [](const Json& r) {
       EXPECT_EQ(r["models"][0]["section"].Str(), "PAN0");
       EXPECT_EQ(r["models"][0]["versions"].array.size(), 1u);
       EXPECT_EQ(FindingOf(r, "duplicate-mod")["section"].Str(), "PAN1");
     }},
    // FIRM1 is missing: the label of FIRM2 is paired with SOFT1 and VERFILE1.
    {"Mispaired",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "SOFT1=Configurator\nVERFILE1=3.0.0\nFIRM2=2.0\nSOFT2=Configurator\nVERFILE2=2.1.0\n",
     kUsual, 1, {"mispaired", "uneven-lists"},
     [](const Json& r) {
       const auto& v = Version(r, "Alpha", "2.0");
       EXPECT_EQ(v["verFile"].Str(), "3.0.0");
       EXPECT_EQ(v["program"].Str(), "cfg30.exe");
       EXPECT_EQ(FindingOf(r, "mispaired")["key"].Str(), "FIRM2");
     }},
    {"LabelWithoutSoftwareName",
     "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM1=2.0\nVERFILE1=3.0.0\n",
     kUsual, 1, {"uneven-lists", "version-unpaired"},
     [](const Json& r) {
       const auto& v = Version(r, "Alpha", "2.0");
       EXPECT_EQ(v["status"].Str(), "unpaired");
       EXPECT_TRUE(v["softwName"].IsNull());
       EXPECT_TRUE(v["candidates"].array.empty());
     }},
    {"VerfileTooLong", "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.05\n",
     kUsual, 1, {"verfile-too-long", "version-without-program"},
     [](const Json& r) { EXPECT_EQ(Candidate(Version(r, "Alpha", "1.0"), "cfg21.exe")["compared"].Str(), "2.1.0"); }},
    {"LeadingZeros",
     "[MODEL]\nSYS0=Alpha\nSYS01=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM01=2.0\n"
     "[PAN01]\nMOD=Beta\n",
     kUsual, 1, {"leading-zero", "leading-zero", "leading-zero"},
     [](const Json& r) { EXPECT_EQ(r["models"].array.size(), 1u); }},
    {"NumbersAbove99",
     "[MODEL]\nSYS0=Alpha\nSYS100=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRM100=2.0\n"
     "[PAN100]\nMOD=Beta\n",
     kUsual, 1, {"number-above-99", "number-above-99", "number-above-99"}},
    // Names of sections and keys ignore case; the model name does not.
    {"ModCaseMismatch", "[model]\nsys0=Alpha\n[pan0]\nmod=alpha\nfirm0=1.0\nsoft0=Configurator\nverfile0=2.1.0\n", kUsual, 1,
     {"model-case-mismatch"},
     [](const Json& r) {
       EXPECT_TRUE(r["models"][0]["section"].IsNull());
       EXPECT_EQ(FindingOf(r, "model-case-mismatch")["section"].Str(), "PAN0");
     }},
    {"VersionWithoutProgram", kTwoVersions, {{"cfg21", "cfg21.exe"}}, 1, {"version-without-program"},
     [](const Json& r) {
       EXPECT_EQ(Version(r, "Alpha", "2.0")["status"].Str(), "not-found");
       EXPECT_TRUE(Version(r, "Alpha", "2.0")["program"].IsNull());
       EXPECT_EQ(FindingOf(r, "version-without-program")["version"].Str(), "2.0");
     }},
    {"ProgramServesSeveralVersions",
     "[MODEL]\nSYS0=Alpha\nSYS1=Beta\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n"
     "[PAN1]\nMOD=Beta\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n",
     kUsual, 1, {"program-several-versions"},
     [](const Json& r) { EXPECT_EQ(FindingOf(r, "program-several-versions")["program"].Str(), "cfg21.exe"); }},
    // Listing order ignores case: a.exe comes before B.exe.
    {"SeveralProgramsPass", kOneVersion, {{"cfg21", "B.exe"}, {"cfg21", "a.exe"}}, 1, {"several-programs-pass"},
     [](const Json& r) {
       const auto& v = Version(r, "Alpha", "1.0");
       EXPECT_EQ(v["program"].Str(), "a.exe");
       EXPECT_EQ(Candidate(v, "B.exe")["result"].Str(), "passed");
       EXPECT_FALSE(Candidate(v, "B.exe")["chosen"].boolean);
     }},
    // A program that cannot be read does not hide the right one behind it.
    {"UnreadableProgram", kOneVersion, {{"notrans", "a-notrans.exe"}, {"cfg21", "cfg21.exe"}}, 1, {"unreadable-program"},
     [](const Json& r) {
       const auto& v = Version(r, "Alpha", "1.0");
       EXPECT_EQ(v["program"].Str(), "cfg21.exe");
       EXPECT_EQ(Candidate(v, "a-notrans.exe")["result"].Str(), "unreadable");
       EXPECT_FALSE(Candidate(v, "a-notrans.exe")["error"].Str().empty());
       EXPECT_FALSE(r["programs"][0]["readable"].boolean);
     }},
    {"EmptyDescription", "[MODEL]\nSYS0=Alpha\n[PAN0]\nMOD=Alpha\nFIRM0=4.0\nSOFT0=Anything at all\nVERFILE0=4.0.0\n",
     {{"blank", "blank.exe"}}, 1, {"empty-description"},
     [](const Json& r) { EXPECT_EQ(Version(r, "Alpha", "4.0")["program"].Str(), "blank.exe"); }},
    {"NeverReadLines",
     "[MODEL]\nSYS0=Alpha\nSYS0=Beta\nSYSTEM=x\n[PAN0]\nMOD=Alpha\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\nFIRMWARE\n"
     "[Model]\nSYS1=Gamma\n[PANEL1]\nMOD=Delta\n",
     kUsual, 1, {"duplicate-key", "duplicate-section", "no-equals", "unknown-key", "unknown-section"}},
    // Only ".exe" files directly in panels/ count; folders and hidden files do not.
    {"ProgramsAreExeFilesOnly", kOneVersion, {{"cfg21", ".hidden.exe"}, {"cfg21", "cfg21.exe1"}, {"cfg21", "CFG.EXE"}}, 0, {},
     [](const Json& r) {
       EXPECT_EQ(r["programs"].array.size(), 1u);
       EXPECT_EQ(Version(r, "Alpha", "1.0")["program"].Str(), "CFG.EXE");
     }},
    {"NoPanelsFolder", kTwoVersions, {}, 2, {"panels-missing"},
     [](const Json& r) {
       EXPECT_FALSE(r["panelsListed"].boolean);
       EXPECT_EQ(Version(r, "Alpha", "1.0")["status"].Str(), "no-panels");
     }},
    {"NoCatalogue", nullptr, kUsual, 2, {"catalogue-missing"},
     [](const Json& r) { EXPECT_TRUE(r["models"].array.empty()); }},
    {"EmptyCatalogue", "", kUsual, 1, {"no-models"}, [](const Json& r) { EXPECT_TRUE(r["models"].array.empty()); }},
    // Quotes, backslashes and control characters come back intact through the JSON.
    {"EscapedValues", "[MODEL]\nSYS0=Al\"pha\\ \x01\n[PAN0]\nMOD=Al\"pha\\ \x01\nFIRM0=1.0\nSOFT0=Configurator\nVERFILE0=2.1.0\n",
     kUsual, 0, {}, [](const Json& r) { EXPECT_EQ(r["models"][0]["name"].Str(), "Al\"pha\\ \x01"); }},
};
// clang-format on

class PanelCheck : public testing::TestWithParam<Case> {};

TEST_P(PanelCheck, ReportsTheFindingsAndChangesNothing) {
  const Case& c = GetParam();
  Folder folder(c.name);
  if (c.ini) folder.Write("Panel.ini", c.ini);
  for (const auto& [fixture, name] : c.programs) folder.Program(fixture, name);
  if (c.name == "ProgramsAreExeFilesOnly") fs::create_directories(folder.Path() / "panels" / "folder.exe");
  if (c.name == "NoPanelsFolder") folder.Write("panels.txt", "not a folder");
  // Older times than "now", so that a write would show even within the clock's resolution.
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  const Snapshot before = Take(folder.Path());

  // The folder as an argument, and as the current folder.
  const ToolRun run = RunPanelCheck(fs::temp_directory_path(), "--json " + ShellQuote(folder.Path().string()));
  const ToolRun here = RunPanelCheck(folder.Path(), "--json");
  const ToolRun text = RunPanelCheck(folder.Path(), "");

  EXPECT_EQ(run.status, c.exitCode);
  EXPECT_EQ(here.status, c.exitCode);
  EXPECT_EQ(text.status, c.exitCode);
  EXPECT_EQ(run.out, here.out);
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << "colour on a pipe";
  Json report;
  ASSERT_NO_THROW(report = ParseJson(run.out)) << run.out;
  EXPECT_EQ(Codes(report), c.codes) << run.out;
  EXPECT_EQ(report["summary"]["exitCode"].number, c.exitCode);
  if (c.check) c.check(report);
  EXPECT_TRUE(Take(folder.Path()) == before) << "panelcheck changed the folder";
}

INSTANTIATE_TEST_SUITE_P(Catalogues, PanelCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(PanelCheckCommandLine, HelpBadOptionsAndMissingFolder) {
  const auto tmp = fs::temp_directory_path();
  const ToolRun help = RunPanelCheck(tmp, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: panelcheck"), std::string::npos);
  EXPECT_EQ(RunPanelCheck(tmp, "--frobnicate").status, 3);
  EXPECT_EQ(RunPanelCheck(tmp, "one two").status, 3);

  const ToolRun missing = RunPanelCheck(tmp, "--json /nonexistent/panelcheck/folder");
  EXPECT_EQ(missing.status, 2);
  const Json report = ParseJson(missing.out);
  EXPECT_EQ(Codes(report), std::vector<std::string>{"folder-missing"});
}

// `script` gives panelcheck a terminal as its standard output.
TEST(PanelCheckCommandLine, ColoursOnlyOnATerminalWithoutNoColor) {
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
  for (const char* setting : {"NO_COLOR=1", "NO_COLOR="}) {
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
    return RunShell("cd " + ShellQuote(folder.Path().string()) + " && " + as + ShellQuote(PANELCHECK_EXE) + " " +
                    options + " 2>/dev/null");
  };
  const ToolRun json = run("--json");
  const ToolRun text = run("");
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(text.status, 1);
  Json report;
  ASSERT_NO_THROW(report = ParseJson(json.out)) << json.out;
  const std::vector<std::string> expected(5, "unreadable-program");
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

TEST(PanelCheckCommandLine, CatalogueThatIsAFolderIsAnError) {
  Folder folder("catalogue-folder");
  fs::create_directories(folder.Path() / "Panel.ini");
  const ToolRun run = RunPanelCheck(folder.Path(), "--json");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Codes(ParseJson(run.out)), std::vector<std::string>{"catalogue-unreadable"});
}

}  // namespace
