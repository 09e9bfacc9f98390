// The Windows build of paneladd with others at work on the same catalogue: eight runs at once,
// round after round, while a reader (as the launcher would) opens Panel.ini without a pause.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/HandlesWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "catalogue/Ini.h"
#include "tests/support/TempFolder.h"
#include "tools/common/FolderHost.h"
#include "versioninfo/PlatformVersionSource.h"

namespace fs = std::filesystem;

namespace {

// One model with one version. Both tests put the catalogue back to this before every round, so a
// round in which all eight writers succeed ends with nine models.
const std::string kAlpha =
    "; Test catalogue\r\n[MODEL]\r\nSYS0=Alpha\r\n\r\n"
    "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n";

// A path of the build (a POSIX one when wine runs it) as Windows takes it.
std::wstring WindowsPath(const std::string& path) {
  std::wstring out = ToWide(FromUtf8(path));
  // Wine maps the root of the POSIX file system to Z: by default, so "/tmp/cfg21.exe" becomes
  // "Z:\tmp\cfg21.exe". A path that already has a drive letter only gets its slashes turned.
  if (!out.empty() && out.front() == L'/') out = L"Z:" + out;
  std::replace(out.begin(), out.end(), L'/', L'\\');
  return out;
}

// Nothing is escaped: the argument must hold no quote and must not end in a backslash, which would
// take the closing quote for text.
std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// paneladd started with its output (its JSON) going to `output`: many at once.
UniqueKernelHandle Start(const std::wstring& arguments, const fs::path& output) {
  // The TRUE makes the output handle inheritable. Together with the TRUE passed to CreateProcessW
  // it lets the child write to the file; this process's own copy closes when Start returns.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  const UniqueFileHandle out(
      CreateFileW(output.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out.Get();
  // Errors go to the same file as the JSON, so a failed run's words show up in the test's message.
  startup.hStdError = out.Get();
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it needs a buffer of its own that can be
  // changed.
  std::wstring commandLine = Quoted(WindowsPath(PANELADD_EXE)) + L" " + arguments + L" --json";
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    // An empty handle makes Wait return its failure code, so a run that never started counts as a
    // failed one.
    return UniqueKernelHandle();
  }
  // Only the process handle is waited on; it passes to the caller, which closes it through
  // UniqueKernelHandle.
  CloseHandle(process.hThread);
  return UniqueKernelHandle(process.hProcess);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Gives 0xFFFFFFFF when there is no process or the wait fails, which the tests cannot mistake for
// the exit code 0 of success.
DWORD Wait(const UniqueKernelHandle& process) {
  DWORD code = 0xFFFFFFFF;
  if (!process || WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0) return code;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

// Builds a new host and TIni at each call, so no state is carried over from the round before.
std::vector<std::u16string> OfferedModels(const std::u16string& folder) {
  FolderHost host(folder);
  TIni ini(CataloguePath(host), host, PlatformVersionSource());
  ini.GetSys();
  return ini.Panel.Model;
}

// Opens the catalogue over and over until told to stop, counting the opens and the times the
// name was not there.
class Reader {
 public:
  explicit Reader(std::wstring catalogue) : catalogue_(std::move(catalogue)), thread_([this] { Run(); }) {}
  ~Reader() { Stop(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // May be called twice: the test stops the reader before it checks the counters, and the
  // destructor calls again, when the thread is no longer joinable. The destructor's call also
  // covers a test that leaves early.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long Opens() const { return opens_; }
  long Missing() const { return missing_; }
  long OtherFailures() const { return other_; }

 private:
  void Run() {
    while (!stop_) {
      // All three share modes are given so that the reader does not itself block the writers.
      // Without FILE_SHARE_DELETE, a rename or replacement of Panel.ini would fail while this
      // handle is open.
      const UniqueFileHandle file(CreateFileW(catalogue_.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file) {
        ++opens_;
      } else if (const DWORD error = GetLastError(); error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        ++missing_;
      } else {
        // Other errors, such as a sharing violation, mean the name was there but could not be
        // opened. They are printed at the end and fail nothing.
        ++other_;
      }
    }
  }

  std::wstring catalogue_;
  std::atomic<bool> stop_{false};
  std::atomic<long> opens_{0};
  std::atomic<long> missing_{0};
  std::atomic<long> other_{0};
  // Declared last because members are initialised in this order and the thread starts running at
  // once: the path, the flag and the counters must be ready before it.
  std::thread thread_;
};

// Eight runs at once, each adding its own model, round after round: every run adds its model and
// says so, no model is lost to another run's write, and the reader always finds the catalogue.
// (Forty rounds, 320 runs, take about twenty seconds under wine.)
TEST(PanelAddConcurrencyWin32, EightWritersAtOnceLoseNothingAndTheCatalogueIsAlwaysThere) {
  TempFolder root("paneladd-concurrent");
  const fs::path folder = root.Path() / "launcher";
  fs::create_directories(folder / "panels");
  fs::copy_file(fs::path(WindowsPath(PANELCHECK_PROGRAMS)) / "cfg21.exe", folder / "panels" / "cfg21.exe");
  const fs::path catalogue = folder / "Panel.ini";
  std::ofstream(catalogue, std::ios::binary) << kAlpha;
  constexpr int kRounds = 40;
  constexpr int kWriters = 8;
  int lost = 0;
  int untrue = 0;
  int failed = 0;
  // Started only after the catalogue is first written, since an earlier open would count as
  // missing.
  Reader reader(catalogue.wstring());
  for (int round = 0; round < kRounds; ++round) {
    {
      // Truncates the file in place, so its name stays there for the running reader. The block
      // closes the stream, and so writes everything out, before the first run starts.
      std::ofstream reset(catalogue, std::ios::binary | std::ios::trunc);
      reset << kAlpha;
    }
    std::vector<UniqueKernelHandle> runs;
    for (int w = 0; w < kWriters; ++w) {
      // Writer 5 in round 3 passes --model M5 --firm 1.3. Each writer has its own model and output
      // file, so the catalogue is what they compete for.
      runs.push_back(Start(Quoted(folder.wstring()) + L" " + Quoted((folder / "panels" / "cfg21.exe").wstring()) +
                               L" --model M" + std::to_wstring(w) + L" --firm 1." + std::to_wstring(round) +
                               L" --new-model",
                           root.Path() / ("out" + std::to_string(w) + ".json")));
    }
    std::vector<DWORD> status;
    // Every run must have ended before the catalogue is read, or a model still to be written would
    // look lost.
    for (const auto& run : runs) status.push_back(Wait(run));
    const auto models = OfferedModels(FromWide(folder.wstring()));
    for (int w = 0; w < kWriters; ++w) {
      const bool there = std::find(models.begin(), models.end(), u"M" + ToU16(w)) != models.end();
      if (status[w] != 0) ++failed;
      EXPECT_EQ(status[w], 0u) << "round " << round << ", writer " << w << ":\n"
                               << ReadAll(root.Path() / ("out" + std::to_string(w) + ".json")).substr(0, 600);
      if (status[w] == 0 && !there) ++lost;
      // Also counts a run that reports failure although its model is there. A lost model counts
      // both here and in lost.
      if ((status[w] == 0) != there) ++untrue;
    }
    // Alpha and the eight new models: a model listed twice or a vanished Alpha shows here, though
    // the checks by name would pass.
    EXPECT_EQ(models.size(), kWriters + 1u) << "round " << round;
  }
  reader.Stop();
  EXPECT_EQ(lost, 0) << "runs that said \"added\" and whose model is not there";
  EXPECT_EQ(untrue, 0) << "runs whose exit status does not tell what they did";
  EXPECT_EQ(reader.Missing(), 0) << "opens that found no catalogue, of " << reader.Opens();
  // Zero missing opens would prove nothing if the reader had never opened the file.
  EXPECT_GT(reader.Opens(), 0);
  std::printf(
      "%d rounds of %d writers (%d failed); the reader opened Panel.ini %ld times: %ld not found, %ld other "
      "failures\n",
      kRounds, kWriters, failed, reader.Opens(), reader.Missing(), reader.OtherFailures());
  RecordProperty("opens", static_cast<int>(reader.Opens()));
}

// Eight plans at once, each adding two versions of its own model, twenty rounds: every plan is
// written whole and nothing of another's is lost.
TEST(PanelAddConcurrencyWin32, EightPlansAtOnceLoseNothing) {
  TempFolder root("paneladd-concurrent-plans");
  const fs::path folder = root.Path() / "launcher";
  fs::create_directories(folder / "panels");
  fs::copy_file(fs::path(WindowsPath(PANELCHECK_PROGRAMS)) / "cfg21.exe", folder / "panels" / "cfg21.exe");
  const fs::path catalogue = folder / "Panel.ini";
  constexpr int kRounds = 20;
  constexpr int kWriters = 8;
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The temporary stream closes at the end of this statement, so the runs find the whole
    // catalogue.
    std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << kAlpha;
    std::vector<UniqueKernelHandle> runs;
    for (int w = 0; w < kWriters; ++w) {
      const fs::path plan = root.Path() / ("plan" + std::to_string(w) + ".csv");
      const std::string model = "M" + std::to_string(w);
      // The programs are named relative to the plan's own folder, here the root. In round 3,
      // writer 5 gives M5 the labels 1.3 and 2.3, both served by cfg21.exe.
      std::ofstream(plan, std::ios::binary | std::ios::trunc)
          << "program;model;label\r\nlauncher/panels/cfg21.exe;" << model << ";1." << round
          << "\r\nlauncher/panels/cfg21.exe;" << model << ";2." << round << "\r\n";
      runs.push_back(Start(Quoted(folder.wstring()) + L" --from " + Quoted(plan.wstring()) + L" --new-model",
                           root.Path() / ("out" + std::to_string(w) + ".json")));
    }
    std::vector<DWORD> status;
    for (const auto& run : runs) status.push_back(Wait(run));
    FolderHost host(FromWide(folder.wstring()));
    TIni ini(CataloguePath(host), host, PlatformVersionSource());
    ini.GetSys();
    const std::vector<std::u16string> models = ini.Panel.Model;
    for (int w = 0; w < kWriters; ++w) {
      EXPECT_EQ(status[w], 0u) << "round " << round << ", writer " << w << ":\n"
                               << ReadAll(root.Path() / ("out" + std::to_string(w) + ".json")).substr(0, 600);
      const std::u16string model = u"M" + ToU16(w);
      const bool listed = std::find(models.begin(), models.end(), model) != models.end();
      // Loads the model's versions into ini.Panel. For an unlisted model the panel may still hold
      // the one before, so whole tests listed first.
      if (listed) ini.Update(model);
      const bool whole = listed && ini.Panel.FirmVer.size() == 2;
      // Counts only plans that reported success; a failing exit status is already told by the
      // check above.
      if (status[w] == 0 && !whole) ++lost;
    }
  }
  EXPECT_EQ(lost, 0) << "plans that said \"applied\" and are not there whole";
}

}  // namespace
