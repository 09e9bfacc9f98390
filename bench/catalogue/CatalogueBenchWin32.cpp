// Benchmark (not a test): the launcher's catalogue work on a catalogue of 60 models x 20 versions
// (~70 KB): the model names at start-up (GetSys), then the choice of the LAST model (Update).
// Ours parses the file once per operation; the peer makes one GetPrivateProfileStringW call per
// key, as a reader built on the profile functions does: 100 SYS keys, then MOD per section until the model is found,
// then 300 FIRM/SOFT/VERFILE keys. Both run side by side in one process; the figures are the median of several timed
// batches.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/HandlesWin32.h"
#include "base/Text.h"
#include "base/TextWin32.h"
#include "catalogue/Ini.h"
#include "catalogue/ProfileFile.h"
#include "versioninfo/PlatformVersionSource.h"

namespace {

constexpr int kModels = 60;
constexpr int kVersions = 20;

class BenchHost final : public CatalogueHost {
 public:
  explicit BenchHost(std::u16string folder) : folder_(std::move(folder)) {}
  std::u16string ExecutableFolder() override { return folder_; }
  void ShowMessage(const std::u16string& text) override { std::printf("message: %s\n", ToUtf8(text).c_str()); }

 private:
  std::u16string folder_;
};

std::string ModelName(int k) {
  std::string name = "Panel model ";
  name += std::to_string(100 + k);
  return name;
}

std::string MakeCatalogue() {
  std::string text = "[MODEL]\r\n";
  for (int k = 0; k < kModels; ++k) text += "SYS" + std::to_string(k) + "=" + ModelName(k) + "\r\n";
  for (int k = 0; k < kModels; ++k) {
    text += "\r\n[PAN" + std::to_string(k) + "]\r\nMOD=" + ModelName(k) + "\r\n";
    for (int i = 0; i < kVersions; ++i) {
      const std::string n = std::to_string(i);
      const std::string version = std::to_string(1 + i / 10) + "." + std::to_string(i % 10) + ".0";
      text += "FIRM" + n + "=V" + version + " build " + std::to_string(100 + i) + "\r\n";
      text += "SOFT" + n + "=Configurator " + std::to_string(100 + k) + "\r\n";
      text += "VERFILE" + n + "=" + version + "\r\n";
    }
  }
  return text;
}

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

struct Lists {
  std::vector<std::u16string> models, firm, soft, verfile;
};

// The peer: one GetPrivateProfileStringW per key.
class ApiReader {
 public:
  explicit ApiReader(std::wstring path) : path_(std::move(path)) {}
  std::u16string Read(const std::wstring& section, const std::wstring& key) {
    wchar_t buffer[2048];
    const DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer, 2048, path_.c_str());
    ++calls;
    return FromWide(std::wstring_view(buffer, n));
  }
  long calls = 0;

 private:
  std::wstring path_;
};

Lists OldDesign(ApiReader& api, const std::u16string& model) {
  Lists out;
  for (int i = 0; i < MAX_MODEL; ++i) {
    auto v = api.Read(L"MODEL", L"SYS" + std::to_wstring(i));
    if (!v.empty()) out.models.push_back(std::move(v));
  }
  std::wstring pan;
  for (int k = 0; k < MAX_MODEL; ++k) {
    const std::wstring section = L"PAN" + std::to_wstring(k);
    const auto mod = api.Read(section, L"MOD");
    if (mod == model) {
      pan = section;
      break;
    }
    if (mod.empty()) break;
  }
  if (pan.empty()) return out;
  for (int i = 0; i < MAX_MODEL; ++i) {
    const std::wstring n = std::to_wstring(i);
    if (auto v = api.Read(pan, L"FIRM" + n); !v.empty()) out.firm.push_back(std::move(v));
    if (auto v = api.Read(pan, L"SOFT" + n); !v.empty()) out.soft.push_back(std::move(v));
    if (auto v = api.Read(pan, L"VERFILE" + n); !v.empty()) out.verfile.push_back(std::move(v));
  }
  return out;
}

Lists Ours(TIni& ini, const std::u16string& model) {
  Lists out;
  ini.GetSys();
  out.models = ini.Panel.Model;
  ini.Update(model);
  out.firm = ini.Panel.FirmVer;
  out.soft = ini.Panel.SoftwName;
  out.verfile = ini.Panel.VerFile;
  return out;
}

bool Same(const Lists& a, const Lists& b) {
  return a.models == b.models && a.firm == b.firm && a.soft == b.soft && a.verfile == b.verfile;
}

// Seconds for one batch of `reps` runs of `work`, per run.
template <typename Work>
double Batch(Work&& work, int reps) {
  const double start = Now();
  for (int r = 0; r < reps; ++r) work();
  return (Now() - start) / reps;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Enough runs for a batch of about `seconds`, from one timed run.
template <typename Work>
int RepsFor(Work&& work, double seconds) {
  const double start = Now();
  work();
  const double one = std::max(Now() - start, 1e-7);
  return std::clamp(static_cast<int>(seconds / one), 1, 100000);
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"catalogue-bench-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder + L"Panel.ini";
  const std::string catalogue = MakeCatalogue();
  {
    const UniqueFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.Get(), catalogue.data(), static_cast<DWORD>(catalogue.size()), &written, nullptr)) {
      std::printf("cannot write %ls\n", path.c_str());
      return 1;
    }
  }
  // A file younger than 2.1 s is not cached by wine's profile code: let it age, so that the API
  // side is timed in its usual, cached state.
  Sleep(2500);

  BenchHost host(FromWide(folder));
  TIni ini(FromWide(path), host, PlatformVersionSource());
  ApiReader api(path);
  const std::u16string last = FromUtf8(ModelName(kModels - 1));

  const Lists ours = Ours(ini, last);
  const Lists theirs = OldDesign(api, last);
  const long callsPerRun = api.calls;
  if (!Same(ours, theirs) || ours.models.size() != kModels || ours.firm.size() != kVersions) {
    std::printf("the two readers disagree (models %zu/%zu, versions %zu/%zu)\n", ours.models.size(),
                theirs.models.size(), ours.firm.size(), theirs.firm.size());
    return 1;
  }

  // Batches of the three measurements take turns, so that a change in the machine's load (the
  // machine may be shared) falls on all of them alike; each figure is the median batch.
  const std::u16string catalogueFile = FromWide(path);
  auto ourWork = [&] { Ours(ini, last); };
  auto apiWork = [&] { OldDesign(api, last); };
  // Of ours, the part that opens and reads the file (twice: GetSys and Update each load it once;
  // parsing is lazy, so LoadProfile alone is little more than the file's reading).
  auto loadWork = [&] {
    LoadProfile(catalogueFile);
    LoadProfile(catalogueFile);
  };
  const int batches = 7;
  const int oursReps = RepsFor(ourWork, 0.25);
  const int apiReps = RepsFor(apiWork, 0.5);
  const int loadReps = RepsFor(loadWork, 0.25);
  std::vector<double> oursTimes, apiTimes, loadTimes;
  for (int b = 0; b < batches; ++b) {
    oursTimes.push_back(Batch(ourWork, oursReps));
    apiTimes.push_back(Batch(apiWork, apiReps));
    loadTimes.push_back(Batch(loadWork, loadReps));
  }
  const double oursTime = Median(oursTimes);
  const double apiTime = Median(apiTimes);
  const double loadTime = Median(loadTimes);

  std::printf("catalogue: %d models x %d versions, %zu bytes\n", kModels, kVersions, catalogue.size());
  std::printf("work: model names at start-up (GetSys), then a choice of the last model (Update)\n");
  std::printf("ours (one parse per operation):        %10.3f ms per run  (%d runs x %d batches)\n", oursTime * 1e3,
              oursReps, batches);
  std::printf("  of which opening and reading the file twice: %.3f ms\n", loadTime * 1e3);
  std::printf("GetPrivateProfileStringW (%ld calls):  %10.3f ms per run  (%d runs x %d batches)\n", callsPerRun,
              apiTime * 1e3, apiReps, batches);
  std::printf("ratio: ours is %.1fx faster (goal: at least 100x)\n", apiTime / oursTime);

  DeleteFileW(path.c_str());
  RemoveDirectoryW(folder.c_str());
  return 0;
}
