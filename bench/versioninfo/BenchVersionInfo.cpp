// Reads the twelve version strings of every executable of a folder and reports the time per file
// and the peak memory, for one reader:
//   bench_versioninfo make <fixtures> <folder> [count] [large]   make the candidate folder
//   bench_versioninfo read <folder> [portable|platform] [passes]
// The read report is one line of name=value pairs for scripts/bench-versioninfo.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/PlatformError.h"
#include "bench/versioninfo/MakeCandidates.h"
#include "bench/versioninfo/PeakMemory.h"
#include "versioninfo/PlatformVersionSource.h"
#include "versioninfo/VersionReading.h"

namespace fs = std::filesystem;

namespace {

struct Candidate {
  std::u16string path;
  bool large = false;
};

int Read(const fs::path& folder, const std::string& reader, int passes) {
  VersionSource& source = reader == "platform" ? PlatformVersionSource() : PortableVersionSource();
  std::vector<Candidate> candidates;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) candidates.push_back({entry.path().u16string(), entry.file_size() > (64u << 20)});
  if (candidates.empty()) {
    std::fprintf(stderr, "no files in %s\n", folder.string().c_str());
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  double seconds[2] = {0, 0};
  size_t counted[2] = {0, 0};
  size_t named = 0, raised = 0;
  // Pass 0 warms the file cache and is not timed.
  for (int pass = 0; pass <= passes; ++pass) {
    for (const auto& c : candidates) {
      const auto start = Clock::now();
      bool hasCompany = false;
      try {
        hasCompany = !GetEXEVersionData(source, c.path).CompanyName.empty();
      } catch (const PlatformError&) {
        if (pass == 0) ++raised;
      }
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      if (pass == 0) {
        named += hasCompany;
        continue;
      }
      seconds[c.large] += elapsed;
      ++counted[c.large];
    }
  }
  auto micros = [&](int kind) { return counted[kind] ? seconds[kind] * 1e6 / double(counted[kind]) : 0.0; };
  std::printf(
      "reader=%s files=%zu small=%zu large=%zu passes=%d small_us=%.2f large_us=%.2f all_us=%.2f "
      "named=%zu raised=%zu peak_kib=%llu\n",
      reader.c_str(), candidates.size(), counted[0] / size_t(passes), counted[1] / size_t(passes), passes, micros(0),
      micros(1), (seconds[0] + seconds[1]) * 1e6 / double(counted[0] + counted[1]), named, raised,
      static_cast<unsigned long long>(PeakResidentKiB()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "make" && argc >= 4) {
    const int count = argc > 4 ? std::stoi(argv[4]) : 1000;
    const int large = argc > 5 ? std::stoi(argv[5]) : 100;
    return MakeCandidates(argv[2], argv[3], count, large) ? 0 : 1;
  }
  if (command == "read" && argc >= 3) {
    const std::string reader = argc > 3 ? argv[3] : "portable";
    const int passes = argc > 4 ? std::max(1, std::stoi(argv[4])) : 3;
    return Read(argv[2], reader, passes);
  }
  std::fprintf(stderr,
               "usage: bench_versioninfo make <fixtures> <folder> [count] [large]\n"
               "       bench_versioninfo read <folder> [portable|platform] [passes]\n");
  return 2;
}
