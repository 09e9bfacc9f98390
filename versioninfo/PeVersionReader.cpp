#include "versioninfo/PeVersionReader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

// Offsets and sizes from the PE/COFF layout.
namespace {

constexpr uint32_t kLfanewOffset = 0x3C;
constexpr uint32_t kCoffSize = 20;
constexpr uint32_t kSectionSize = 40;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kRtVersion = 16;
constexpr uint32_t kVersionId = 1;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint32_t kMaxBlockSize = 0xFFFF;

uint16_t Word(const std::byte* p) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(p[0]) | (std::to_integer<uint16_t>(p[1]) << 8));
}
uint32_t Dword(const std::byte* p) { return Word(p) | (static_cast<uint32_t>(Word(p + 2)) << 16); }

struct Section {
  uint32_t virtualAddress;
  uint32_t rawSize;
  uint32_t rawOffset;
};

class Reader {
 public:
  Reader(ByteSource& source, uint16_t userLanguage, uint16_t systemLanguage)
      : source_(source), userLanguage_(userLanguage), systemLanguage_(systemLanguage) {}

  VersionResourceResult Find() {
    std::array<std::byte, 64> dos{};
    if (!Read(0, dos)) return Fail();
    if (dos[0] != std::byte{'M'} || dos[1] != std::byte{'Z'}) return NoResource();
    const uint64_t pe = Dword(&dos[kLfanewOffset]);

    std::array<std::byte, 4 + kCoffSize + 2> head{};
    if (!Read(pe, head)) return Fail();
    if (Dword(&head[0]) != 0x00004550) return NoResource();  // "PE\0\0"
    const uint16_t sectionCount = Word(&head[4 + 2]);
    const uint16_t optionalSize = Word(&head[4 + 16]);
    const uint64_t optional = pe + 4 + kCoffSize;
    const uint16_t magic = Word(&head[4 + kCoffSize]);
    uint32_t countAt = 0;
    if (magic == kMagicPe32) {
      countAt = 92;
    } else if (magic == kMagicPe32Plus) {
      countAt = 108;
    } else {
      return NoResource();
    }
    // The loader ignores directories past NumberOfRvaAndSizes or outside the optional header.
    const uint32_t directoryAt = countAt + 4 + 8 * kResourceDirectoryIndex;
    if (optionalSize < directoryAt + 8) return NoResource();
    std::array<std::byte, 4> count{};
    std::array<std::byte, 8> directory{};
    if (!Read(optional + countAt, count) || !Read(optional + directoryAt, directory)) return Fail();
    if (Dword(count.data()) <= kResourceDirectoryIndex) return NoResource();
    const uint32_t resourceRva = Dword(&directory[0]);
    if (Dword(&directory[4]) == 0) return NoResource();

    const uint64_t tableAt = optional + optionalSize;
    const size_t tableSize = size_t{sectionCount} * kSectionSize;
    if (tableAt > source_.Size() || tableSize > source_.Size() - tableAt) return NoResource();
    sections_.resize(sectionCount);
    std::vector<std::byte> table(tableSize);
    if (!Read(tableAt, table)) return Fail();
    for (size_t i = 0; i < sectionCount; ++i) {
      const std::byte* s = &table[i * kSectionSize];
      sections_[i] = {Dword(s + 12), Dword(s + 16), Dword(s + 20)};
    }

    const std::optional<Section> rsrc = SectionOf(resourceRva);
    if (!rsrc) return NoResource();
    // Only the pieces read must be in the file: the loader maps a section cut short at the end
    // of the file, so a block ahead of the cut is still found.
    root_ = uint64_t{rsrc->rawOffset} + (resourceRva - rsrc->virtualAddress);
    end_ = std::min(uint64_t{rsrc->rawOffset} + rsrc->rawSize, source_.Size());
    if (root_ >= end_) return NoResource();

    // Exactly three levels: type, name, language. Revisiting a directory means a crafted loop.
    std::optional<uint32_t> entry = EntryById(0, kRtVersion);
    if (!entry || !(*entry & kHighBit)) return Fail();
    entry = EntryById(*entry & ~kHighBit, kVersionId);
    if (!entry || !(*entry & kHighBit)) return Fail();
    entry = LanguageEntry(*entry & ~kHighBit);
    if (!entry || (*entry & kHighBit)) return Fail();

    std::array<std::byte, 16> dataEntry{};
    if (!InSection(*entry, dataEntry.size())) return NoResource();
    if (!Read(root_ + *entry, dataEntry)) return Fail();
    const uint32_t dataRva = Dword(&dataEntry[0]);
    const uint32_t size = Dword(&dataEntry[4]);
    const std::optional<Section> dataSection = SectionOf(dataRva);
    if (!dataSection || size == 0) return NoResource();
    const uint64_t offset = uint64_t{dataSection->rawOffset} + (dataRva - dataSection->virtualAddress);
    if (offset > source_.Size() || size > source_.Size() - offset) return NoResource();
    return VersionResourceResult{VersionResourceError::None, {offset, size}};
  }

 private:
  bool Read(uint64_t offset, std::span<std::byte> out) {
    if (offset > source_.Size() || out.size() > source_.Size() - offset) return false;
    if (!source_.Read(offset, out)) {
      error_ = true;
      return false;
    }
    return true;
  }

  // A header that runs off the end of the file is "no resource"; a read that fails is a failure.
  VersionResourceResult Fail() const {
    return {error_ ? VersionResourceError::Unreadable : VersionResourceError::NoResource, {}};
  }
  static VersionResourceResult NoResource() { return {VersionResourceError::NoResource, {}}; }

  std::optional<Section> SectionOf(uint32_t rva) const {
    for (const Section& s : sections_) {
      if (rva >= s.virtualAddress && uint64_t{rva} < uint64_t{s.virtualAddress} + s.rawSize) return s;
    }
    return std::nullopt;
  }

  bool InSection(uint64_t offset, uint64_t count) const {
    return root_ + offset <= end_ && count <= end_ - (root_ + offset);
  }

  // Reads the directory at `offset` (from the resource root); its entries, named ones first.
  std::optional<std::span<const std::byte>> Directory(uint32_t offset, uint32_t& named, uint32_t& ids) {
    if (std::find(visited_.begin(), visited_.begin() + visitedCount_, offset) != visited_.begin() + visitedCount_ ||
        visitedCount_ == visited_.size()) {
      return std::nullopt;
    }
    visited_[visitedCount_++] = offset;
    std::array<std::byte, 16> head{};
    if (!InSection(offset, head.size()) || !Read(root_ + offset, head)) return std::nullopt;
    named = Word(&head[12]);
    ids = Word(&head[14]);
    const size_t size = (size_t{named} + ids) * 8;
    if (!InSection(uint64_t{offset} + 16, size)) return std::nullopt;
    entries_.resize(size);
    if (!Read(root_ + offset + 16, entries_)) return std::nullopt;
    return std::span<const std::byte>(entries_);
  }

  // The second word of the first id entry equal to `id`.
  std::optional<uint32_t> EntryById(uint32_t offset, uint32_t id) {
    uint32_t named = 0, ids = 0;
    const auto entries = Directory(offset, named, ids);
    if (!entries) return std::nullopt;
    for (uint32_t i = named; i < named + ids; ++i) {
      const std::byte* e = &(*entries)[size_t{i} * 8];
      if (Dword(e) == id) return Dword(e + 4);
    }
    return std::nullopt;
  }

  // The order of the platform's loader, so both readers show the same block when a program
  // ships several languages.
  std::optional<uint32_t> LanguageEntry(uint32_t offset) {
    uint32_t named = 0, ids = 0;
    const auto entries = Directory(offset, named, ids);
    if (!entries || entries->empty()) return std::nullopt;
    const auto primary = [](uint16_t language) { return static_cast<uint16_t>(language & 0x3FF); };
    const auto withSub = [](uint16_t primaryId, uint16_t sub) {
      return static_cast<uint16_t>(primaryId | (sub << 10));
    };
    const std::array<uint16_t, 7> wanted = {
        0x0000,
        userLanguage_,
        withSub(primary(userLanguage_), 0),  // SUBLANG_NEUTRAL
        withSub(primary(userLanguage_), 1),  // SUBLANG_DEFAULT
        systemLanguage_,
        withSub(primary(systemLanguage_), 1),
        kLanguageEnUs,
    };
    for (const uint16_t language : wanted) {
      for (uint32_t i = named; i < named + ids; ++i) {
        const std::byte* e = &(*entries)[size_t{i} * 8];
        if (Dword(e) == language) return Dword(e + 4);
      }
    }
    return Dword(&(*entries)[4]);
  }

  ByteSource& source_;
  uint16_t userLanguage_;
  uint16_t systemLanguage_;
  std::vector<Section> sections_;
  std::array<uint32_t, 3> visited_{};  // exactly three levels are ever walked
  size_t visitedCount_ = 0;
  std::vector<std::byte> entries_;
  uint64_t root_ = 0;
  uint64_t end_ = 0;
  bool error_ = false;
};

}  // namespace

VersionResourceResult FindVersionResource(ByteSource& source, uint16_t userLanguage, uint16_t systemLanguage) {
  return Reader(source, userLanguage, systemLanguage).Find();
}

uint32_t VersionBlockSize(const VersionResource& resource) { return std::min(resource.size, kMaxBlockSize); }
