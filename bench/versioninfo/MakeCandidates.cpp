/*
 * Builds a benchmark folder from fixture executables: small files are plain copies, large ones
 * hold their resource bytes 100 MB or more into the file. MakeCandidates loads the fixtures into
 * memory, picks one whose resource section can be located and hands it to WriteLarge with a
 * different offset per file. WriteLarge relies on ResourceSectionRow for the section-table row
 * whose file pointer it rewrites. The target folder is deleted first, so nothing survives from an
 * earlier run.
 */
#include "bench/versioninfo/MakeCandidates.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

// Little-endian; a read past the end gives 0, so a truncated header fails the signature test or
// matches no section.
uint32_t Get32(const Bytes& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Get16(const Bytes& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The section holding the resource directory: (offset of its section-table row), or 0.
size_t ResourceSectionRow(const Bytes& b) {
  if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return 0;
  const size_t pe = Get32(b, 0x3C);
  if (Get32(b, pe) != 0x00004550) return 0;
  const uint16_t sections = Get16(b, pe + 6);
  const size_t optional = pe + 24;
  const bool plus = Get16(b, optional) == 0x20B;
  // Data directories start 112 bytes into a PE32+ optional header, 96 into a PE32 one; the
  // resource entry is the third, 2 * 8 = 16 bytes further.
  const uint32_t rsrcRva = Get32(b, optional + (plus ? 112 : 96) + 16);
  const size_t table = optional + Get16(b, pe + 20);
  for (uint16_t i = 0; i < sections; ++i) {
    const size_t row = table + size_t{40} * i;
    const uint32_t va = Get32(b, row + 12), rawSize = Get32(b, row + 16);
    // With va 0x3000 and rawSize 0x200, addresses 0x3000 to 0x31FF match.
    if (rsrcRva != 0 && rsrcRva >= va && rsrcRva < va + rawSize) return row;
  }
  return 0;
}

// A copy of `program` whose resource bytes sit at `offset`, everything between them zero.
bool WriteLarge(const Bytes& program, uint64_t offset, const fs::path& path) {
  const size_t row = ResourceSectionRow(program);
  if (row == 0) return false;
  const uint32_t rawSize = Get32(program, row + 16), rawOffset = Get32(program, row + 20);
  // Summed in 64 bits so it cannot wrap; the moved section must also end within the 32-bit range
  // of file pointers.
  if (uint64_t{rawOffset} + rawSize > program.size() || offset > 0xFFFFFFFFull - rawSize) return false;
  Bytes head = program;
  // Only the file pointer changes: the virtual address stays, so the RVAs inside the resource data
  // still resolve.
  Put32(head, row + 20, static_cast<uint32_t>(offset));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  out.close();
  // Growing the file by resizing leaves a hole: no disk blocks for the zeros.
  fs::resize_file(path, offset);
  // Appending starts at the resized end, exactly the `offset` stored in the row.
  std::ofstream tail(path, std::ios::binary | std::ios::app);
  tail.write(program.data() + rawOffset, rawSize);
  return static_cast<bool>(tail);
}

}  // namespace

bool MakeCandidates(const fs::path& fixtures, const fs::path& folder, int count, int large) {
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(fixtures))
    if (entry.is_regular_file() && entry.path().extension() == ".exe") programs.push_back(entry.path());
  // Directory order is unspecified; sorting makes the numbering of the copies repeatable.
  std::sort(programs.begin(), programs.end());
  if (programs.empty()) {
    std::fprintf(stderr, "no .exe in %s\n", fixtures.string().c_str());
    return false;
  }
  fs::remove_all(folder);
  fs::create_directories(folder);

  std::vector<Bytes> contents;
  for (const auto& p : programs) contents.push_back(ReadAll(p));
  // The large files carry the fixture with all twelve strings when there is one.
  const Bytes* withResources = nullptr;
  for (size_t i = 0; i < contents.size(); ++i)
    if (ResourceSectionRow(contents[i]) != 0 &&
        (withResources == nullptr || programs[i].filename() == "maker_company.exe"))
      withResources = &contents[i];
  if (withResources == nullptr) {
    std::fprintf(stderr, "no fixture with resources\n");
    return false;
  }

  char name[64];
  for (int i = 0; i < count - large; ++i) {
    const Bytes& c = contents[static_cast<size_t>(i) % contents.size()];
    std::snprintf(name, sizeof name, "small_%04d.exe", i);
    std::ofstream(folder / name, std::ios::binary).write(c.data(), static_cast<std::streamsize>(c.size()));
  }
  // Since 9 and 10 share no factor, ten consecutive files take ten different sizes: i = 0 gives
  // 100 MB, 1 gives 1000 MB, 2 gives 900 MB, plus 512 bytes per step.
  for (int i = 0; i < large; ++i) {
    // 100 MB to 1 GB, a multiple of the file alignment.
    const uint64_t offset = (100ull << 20) + (uint64_t(i) * 9 % 10) * (100ull << 20) + 0x200ull * i;
    std::snprintf(name, sizeof name, "large_%04d.exe", i);
    if (!WriteLarge(*withResources, offset, folder / name)) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return false;
    }
  }
  return true;
}
