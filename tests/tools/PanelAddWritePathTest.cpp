// paneladd's write path with others at work on the same catalogue (other paneladd runs, an editor
// that takes no lock), at the limits of names and paths, and what it prints about hostile names.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LauncherView.h"
#include "MiniJson.h"
#include "ToolRun.h"
#include "base/HandlesPosix.h"
#include "base/Text.h"
#include "catalogue/Ini.h"
#include "tests/support/TempFolder.h"
#include "tools/common/FolderHost.h"
#include "versioninfo/PlatformVersionSource.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kAlpha =
    "; Test catalogue\r\n[MODEL]\r\nSYS0=Alpha\r\n\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A launcher folder named `name` (any bytes) under a folder of its own, with cfg21.exe in panels.
class LauncherFolder {
 public:
  explicit LauncherFolder(const std::string& purpose, const std::string& name = "launcher")
      : root_("paneladd-" + purpose), folder_(root_.Path() / name) {
    fs::create_directories(folder_ / "panels");
    fs::copy_file(fs::path(PANELCHECK_PROGRAMS) / "cfg21.exe", folder_ / "panels" / "cfg21.exe");
    WriteBytes(Catalogue(), kAlpha);
  }

  const fs::path& Root() const { return root_.Path(); }
  const fs::path& Folder() const { return folder_; }
  fs::path Catalogue() const { return folder_ / "Panel.ini"; }
  fs::path Program() const { return folder_ / "panels" / "cfg21.exe"; }

 private:
  TempFolder root_;
  fs::path folder_;
};

// paneladd started without a shell, its output thrown away: many at once.
pid_t Start(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(PANELADD_EXE)};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, PANELADD_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The models the launcher offers, read with its own reader.
std::vector<std::u16string> OfferedModels(const fs::path& folder) {
  FolderHost host(FromFileSystemName(folder.native()));
  TIni ini(CataloguePath(host), host, PlatformVersionSource());
  ini.GetSys();
  return ini.Panel.Model;
}

bool Offers(const std::vector<std::u16string>& models, const std::string& model) {
  return std::find(models.begin(), models.end(), FromUtf8(model)) != models.end();
}

// Eight runs at once, each adding its own model, fifty times over: every run adds its model and
// says so, and no model is lost to another run's write.
TEST(PanelAddConcurrency, EightWritersAtOnceLoseNothing) {
  LauncherFolder folder("concurrent");
  constexpr int kRounds = 50;
  constexpr int kWriters = 8;
  int lost = 0;
  int untrue = 0;
  for (int round = 0; round < kRounds; ++round) {
    WriteBytes(folder.Catalogue(), kAlpha);
    std::vector<pid_t> runs;
    for (int w = 0; w < kWriters; ++w) {
      runs.push_back(Start({folder.Folder().string(), folder.Program().string(), "--model", "M" + std::to_string(w),
                            "--firm", "1." + std::to_string(round), "--new-model"}));
    }
    std::vector<int> status;
    for (pid_t pid : runs) status.push_back(Wait(pid));
    const auto models = OfferedModels(folder.Folder());
    for (int w = 0; w < kWriters; ++w) {
      const bool there = Offers(models, "M" + std::to_string(w));
      EXPECT_EQ(status[w], 0) << "round " << round << ", writer " << w;
      if (status[w] == 0 && !there) ++lost;
      if ((status[w] == 0) != there) ++untrue;
    }
    EXPECT_EQ(models.size(), kWriters + 1u) << "round " << round;
  }
  EXPECT_EQ(lost, 0) << "runs that said \"added\" and whose model is not there";
  EXPECT_EQ(untrue, 0) << "runs whose exit status does not tell what they did";
}

// Eight plans at once, each adding two versions of its own model, twenty times over: every plan
// is written whole, and nothing of another plan's is lost.
TEST(PanelAddConcurrency, EightPlansAtOnceLoseNothing) {
  LauncherFolder folder("concurrent-plans");
  constexpr int kRounds = 20;
  constexpr int kWriters = 8;
  std::vector<fs::path> plans;
  for (int w = 0; w < kWriters; ++w) {
    plans.push_back(folder.Root() / ("plan" + std::to_string(w) + ".csv"));
  }
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    WriteBytes(folder.Catalogue(), kAlpha);
    std::vector<pid_t> runs;
    for (int w = 0; w < kWriters; ++w) {
      const std::string model = "M" + std::to_string(w);
      WriteBytes(plans[w], "program;model;label\r\n" + folder.Program().string() + ";" + model + ";1." +
                               std::to_string(round) + "\r\n" + folder.Program().string() + ";" + model + ";2." +
                               std::to_string(round) + "\r\n");
      runs.push_back(Start({folder.Folder().string(), "--from", plans[w].string(), "--new-model", "-q"}));
    }
    std::vector<int> status;
    for (pid_t pid : runs) status.push_back(Wait(pid));
    const std::vector<std::string> view = LauncherView(folder.Folder());
    for (int w = 0; w < kWriters; ++w) {
      EXPECT_EQ(status[w], 0) << "round " << round << ", writer " << w;
      for (const char* label : {"1.", "2."}) {
        const std::string line = "M" + std::to_string(w) + "|" + label + std::to_string(round) + "|";
        const bool there =
            std::any_of(view.begin(), view.end(), [&](const std::string& v) { return v.starts_with(line); });
        if (status[w] == 0 && !there) ++lost;
      }
    }
  }
  EXPECT_EQ(lost, 0) << "versions of plans that said \"added\" and are not there";
}

// While another program appends a line every 20 ms without taking any lock, each run either adds
// its model (deciding again on the new content when it finds a change) or says the catalogue
// changed and writes nothing; each appended line survives, except one that the system puts into
// the file in the instant between a run's last look and its replace (at most one per replace,
// since the editor appends one line at a time). How many runs get through depends on the load.
TEST(PanelAddConcurrency, EditorThatTakesNoLock) {
  LauncherFolder folder("editor");
  std::atomic<bool> stop{false};
  std::atomic<int> appended{0};
  std::thread editor([&] {
    const std::string name = folder.Catalogue().string();
    while (!stop) {
      const std::string line = "; edit " + std::to_string(appended.load()) + "\r\n";
      const UniqueFileDescriptor fd(::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
      if (fd.Get() >= 0 && ::write(fd.Get(), line.data(), line.size()) == static_cast<ssize_t>(line.size())) ++appended;
      // Often enough to meet most runs, not so often that no run gets through.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  constexpr int kRuns = 40;
  std::vector<int> status;
  std::vector<std::string> codes;
  for (int run = 0; run < kRuns; ++run) {
    const ToolRun result = RunShell(ShellQuote(PANELADD_EXE) + " " + ShellQuote(folder.Folder().string()) + " " +
                                    ShellQuote(folder.Program().string()) + " --model E" + std::to_string(run) +
                                    " --firm 1.0 --new-model --json 2>/dev/null");
    status.push_back(result.status);
    codes.push_back(result.status == 0 ? "" : ParseJson(result.out)["code"].Str());
  }
  stop = true;
  editor.join();

  const std::string text = ReadBytes(folder.Catalogue());
  const auto models = OfferedModels(folder.Folder());
  int added = 0;
  for (int run = 0; run < kRuns; ++run) {
    const bool there = Offers(models, "E" + std::to_string(run));
    EXPECT_EQ(status[run] == 0, there) << "run " << run << " exit " << status[run];
    if (status[run] != 0) {
      EXPECT_EQ(codes[run], "catalogue-changed") << "run " << run;
    }
    added += status[run] == 0 ? 1 : 0;
  }
  int lostLines = 0;
  for (int i = 0; i < appended; ++i) {
    if (text.find("; edit " + std::to_string(i) + "\r\n") == std::string::npos) ++lostLines;
  }
  EXPECT_LE(lostLines, added) << appended << " lines appended";
  RecordProperty("appended", appended.load());
  RecordProperty("lost", lostLines);
}

// A run that finds the catalogue held by another writer waits for it, then adds.
TEST(PanelAddConcurrency, WaitsForTheWriterBefore) {
  LauncherFolder folder("waits");
  const UniqueFileDescriptor held(::open(folder.Catalogue().c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.Get(), LOCK_EX), 0);
  const pid_t run =
      Start({folder.Folder().string(), folder.Program().string(), "--model", "Waited", "--firm", "1.0", "--new-model"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(OfferedModels(folder.Folder()).size(), 1u) << "nothing written while the lock is held";
  ::flock(held.Get(), LOCK_UN);
  EXPECT_EQ(Wait(run), 0);
  EXPECT_TRUE(Offers(OfferedModels(folder.Folder()), "Waited"));
}

// Names of any bytes: a folder and a program whose names are not UTF-8 are added like any other;
// a model or a label that is not text is refused in every encoding of the catalogue, with nothing
// written.
TEST(PanelAddNames, BytesInNamesTextInEntries) {
  struct Case {
    const char* name;
    std::string catalogue;
    std::string model;
    std::string firm;
    int exitCode;
    std::string code;
  };
  const std::string utf8 = "\xEF\xBB\xBF" + kAlpha;
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : FromUtf8(kAlpha)) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const Case cases[] = {
      {"AnsiModelNotText", kAlpha, "Caf\xE9", "1.0", 1, "not-text"},
      {"Utf8ModelNotText", utf8, "Caf\xE9", "1.0", 1, "not-text"},
      {"Utf16ModelNotText", utf16, "Caf\xE9", "1.0", 1, "not-text"},
      {"Utf16LabelNotText", utf16, "Alpha", "2.\xFF", 1, "not-text"},
      {"Utf16ModelCutShort", utf16, "Caf\xC3", "1.0", 1, "not-text"},
      {"Utf16ModelText", utf16, "Caf\xC3\xA9", "1.0", 0, ""},
      {"AnsiLabelText", kAlpha, "Alpha", "2.0", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherFolder folder(std::string("names-") + c.name, "launcher-\xE9\x01");
    WriteBytes(folder.Catalogue(), c.catalogue);
    const fs::path program = folder.Folder() / "panels" / "cfg\xE9\x1B[2J.exe";
    fs::rename(folder.Program(), program);
    const std::string arguments = ShellQuote(folder.Folder().string()) + " " + ShellQuote(program.string()) +
                                  " --model " + ShellQuote(c.model) + " --firm " + ShellQuote(c.firm) + " --new-model";
    const ToolRun json = RunShell(ShellQuote(PANELADD_EXE) + " " + arguments + " --json --dry-run 2>/dev/null");
    EXPECT_EQ(json.status, c.exitCode) << json.out;
    Json answer;
    ASSERT_NO_THROW(answer = ParseJson(json.out)) << json.out;
    EXPECT_EQ(answer["code"].IsNull() ? "" : answer["code"].Str(), c.code) << json.out;
    // Text: every name escaped, the bytes that are not UTF-8 as \xNN, no control character.
    const ToolRun text = RunShell(ShellQuote(PANELADD_EXE) + " " + arguments + " 2>&1");
    EXPECT_EQ(text.status, c.exitCode) << text.out;
    EXPECT_EQ(text.out.find_first_of(std::string("\x1B\x01", 2)), std::string::npos) << text.out;
    if (c.exitCode == 0) {
      EXPECT_NE(text.out.find("cfg\\xE9?[2J.exe"), std::string::npos) << text.out;
      EXPECT_NE(text.out.find("launcher-\\xE9?"), std::string::npos) << text.out;
      EXPECT_TRUE(Offers(OfferedModels(folder.Folder()), c.model));
    } else {
      EXPECT_NE(text.out.find("is not valid text"), std::string::npos) << text.out;
      EXPECT_EQ(ReadBytes(folder.Catalogue()), c.catalogue);
    }
  }
}

// The catalogue is a link to a file whose name leaves no room for a suffix: the temporary has a
// short name of its own, and nothing is left beside it.
TEST(PanelAddNames, LinkToALongFileName) {
  LauncherFolder folder("longname");
  const std::string longName(251, 'n');
  fs::rename(folder.Catalogue(), folder.Folder() / longName);
  fs::create_symlink(longName, folder.Catalogue());
  const ToolRun run = RunShell(ShellQuote(PANELADD_EXE) + " " + ShellQuote(folder.Folder().string()) + " " +
                               ShellQuote(folder.Program().string()) + " --model Long --firm 1.0 --new-model 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(fs::is_symlink(folder.Catalogue()));
  EXPECT_NE(ReadBytes(folder.Folder() / longName).find("MOD=Long"), std::string::npos);
  // Beside them only the backup and the undo record: no temporary left behind.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Folder())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Panel.ini", "Panel.ini.bak", "Panel.ini.undo", "panels", longName}));
}

// A folder whose path is longer than the system takes is reported with the system's reason, not
// as missing.
TEST(PanelAddNames, PathLongerThanTheSystemTakes) {
  LauncherFolder folder("longpath");
  fs::path deep = folder.Root();
  {
    UniqueFileDescriptor at(::open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string part(200, 'd');
    while (deep.native().size() <= 4200) {
      ASSERT_EQ(::mkdirat(at.Get(), part.c_str(), 0755), 0);
      at = UniqueFileDescriptor(::openat(at.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      deep /= part;
    }
  }
  const ToolRun run =
      RunShell(ShellQuote(PANELADD_EXE) + " " + ShellQuote(deep.string()) + " " +
               ShellQuote(folder.Program().string()) + " --model Deep --firm 1.0 --new-model --json 2>/dev/null");
  EXPECT_EQ(run.status, 2) << run.out;
  const Json answer = ParseJson(run.out);
  EXPECT_EQ(answer["code"].Str(), "folder-missing");
  EXPECT_NE(answer["message"].Str().find("File name too long"), std::string::npos) << run.out;
  // rm takes the folders apart one at a time; a path-based removal cannot reach the deepest.
  RunShell("rm -rf " + ShellQuote((folder.Root() / std::string(200, 'd')).string()));
}

}  // namespace
