// Benchmark helper for panelcheck and the catalogue loader (not a test; scripts/bench-panelcheck
// drives it):
//   make FOLDER PROGRAMS VERSIONS   a launcher folder: Panel.ini with VERSIONS versions (100 per
//                                   model) and PROGRAMS panel programs, version j served by
//                                   program j % PROGRAMS
//   catalogue FILE MEGABYTES        a catalogue of about that size (many models and keys)
//   load FILE                       loads FILE with the profile loader, reads one key
//   slurp FILE                      reads FILE whole with one read (the peer of "load")
//   run LABEL PROGRAM ARGS...       runs PROGRAM with its output discarded; prints LABEL, the
//                                   wall time and the peak resident memory of that process
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/HandlesPosix.h"
#include "base/Text.h"
#include "catalogue/ProfileFile.h"
#include "testing/PeImageBuilder.h"

namespace fs = std::filesystem;

namespace {

std::string Padded(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", n);
  return text;
}

int Make(const fs::path& folder, int programs, int versions) {
  fs::remove_all(folder);
  fs::create_directories(folder / "panels");
  for (int i = 0; i < programs; ++i) {
    const std::u16string description = FromUtf8("Soft" + Padded(i));
    const Bytes block = SerializeVersionNode(MakeVersionInfo(
        {2, 1, 0, 1},
        {{u"040904E4",
          {{u"CompanyName", u"Korvel Ostrane"}, {u"FileDescription", description}, {u"FileVersion", u"2.1.0.1"}}}},
        {{{0x0409, 0x04E4}}}));
    WriteFile(folder / "panels" / ("prog" + Padded(i) + ".exe"), BuildPeImageWithVersion(block).bytes);
  }
  const int models = (versions + 99) / 100;
  std::string ini = "[MODEL]\r\n";
  for (int m = 0; m < models; ++m) ini += "SYS" + std::to_string(m) + "=Model " + std::to_string(m) + "\r\n";
  for (int m = 0; m < models; ++m) {
    ini += "[PAN" + std::to_string(m) + "]\r\nMOD=Model " + std::to_string(m) + "\r\n";
    for (int v = 0; v < 100 && m * 100 + v < versions; ++v) {
      const int j = m * 100 + v;
      const std::string n = std::to_string(v);
      ini += "FIRM" + n + "=" + std::to_string(j) + ".0\r\nSOFT" + n + "=Soft" + Padded(j % programs) + "\r\nVERFILE" +
             n + "=2.1.0\r\n";
    }
  }
  std::ofstream(folder / "Panel.ini", std::ios::binary) << ini;
  return 0;
}

int Catalogue(const fs::path& file, long megabytes) {
  std::ofstream out(file, std::ios::binary);
  long written = 0;
  for (int section = 0; written < megabytes * 1024 * 1024; ++section) {
    std::string text = "[PAN" + std::to_string(section) + "]\r\nMOD=Model " + std::to_string(section) + "\r\n";
    for (int k = 0; k < 100; ++k)
      text += "FIRM" + std::to_string(k) + "=Version " + std::to_string(k) + " of this panel\r\n";
    out << text;
    written += static_cast<long>(text.size());
  }
  return 0;
}

int Load(const std::string& file) {
  const ProfileFile profile = LoadProfile(FromUtf8(file));
  return profile.ReadView(u"PAN0", u"MOD").empty() ? 1 : 0;
}

int Slurp(const std::string& file) {
  struct stat st {};
  const UniqueFileDescriptor fd(::open(file.c_str(), O_RDONLY));
  if (!fd || ::fstat(fd.Get(), &st) != 0) return 1;
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  const ssize_t got = ::read(fd.Get(), bytes.data(), bytes.size());
  return got == st.st_size ? 0 : 1;
}

int Run(const std::string& label, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-44s %8.3f s %9.1f MB  exit %d\n", label.c_str(), seconds,
              static_cast<double>(usage.ru_maxrss) / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 5) return Make(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
  if (mode == "catalogue" && argc == 4) return Catalogue(argv[2], std::stol(argv[3]));
  if (mode == "load" && argc == 3) return Load(argv[2]);
  if (mode == "slurp" && argc == 3) return Slurp(argv[2]);
  if (mode == "run" && argc >= 4) return Run(argv[2], argv + 3);
  std::fprintf(stderr, "usage: see the head of BenchPanelCheck.cpp\n");
  return 2;
}
