#include "versioninfo/PeVersionReader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "versioninfo/PeHeaders.h"

namespace {

constexpr uint16_t kMz = 0x5A4D;               // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kRtVersion = 16;
constexpr uint32_t kVersionId = 1;
constexpr uint32_t kHighBit = 0x80000000u;  // an entry that leads to a directory, not to data
constexpr uint32_t kMaxBlockSize = 0xFFFF;

using Outcome = VersionResourceError;
constexpr Outcome kOk = Outcome::None;

class Reader {
 public:
  Reader(ByteSource& source, uint16_t userLanguage, uint16_t systemLanguage)
      : source_(source), userLanguage_(userLanguage), systemLanguage_(systemLanguage) {}

  VersionResourceResult Find() {
    DataDirectory resources{};
    if (const Outcome o = ResourceDirectory(resources); o != kOk) return {o, {}};
    if (const Outcome o = ResourceRoot(resources.virtualAddress); o != kOk) return {o, {}};

    // Exactly three levels: type, name, language; the last leads to the data entry.
    uint32_t directory = 0;
    if (const Outcome o = SubDirectoryById(0, kRtVersion, directory); o != kOk) return {o, {}};
    if (const Outcome o = SubDirectoryById(directory, kVersionId, directory); o != kOk) return {o, {}};
    uint32_t entry = 0;
    if (const Outcome o = LanguageEntry(directory, entry); o != kOk) return {o, {}};
    if (entry & kHighBit) return {Outcome::Malformed, {}};

    ResourceDataEntry data{};
    if (const Outcome o = ReadInSection(entry, data); o != kOk) return {o, {}};
    const std::optional<SectionHeader> section = SectionOf(data.offsetToData);
    if (!section || data.size == 0) return {Outcome::Malformed, {}};
    const uint64_t offset = uint64_t{section->pointerToRawData} + (data.offsetToData - section->virtualAddress);
    if (offset > source_.Size() || data.size > source_.Size() - offset) return {Outcome::Malformed, {}};
    return {kOk, {offset, data.size}};
  }

 private:
  // The headers up to the resource data directory and the section table. A file that is no PE
  // image is told apart from one whose headers are damaged.
  Outcome ResourceDirectory(DataDirectory& resources) {
    DosSignature signature{};
    if (const Outcome o = ReadAt(0, signature); o == Outcome::Unreadable) return o;
    if (source_.Size() < DosSignature::kSize || signature.magic != kMz) return Outcome::NotProgram;
    DosHeader dos{};
    if (const Outcome o = ReadAt(0, dos); o != kOk) return o;
    NtHeaders nt{};
    if (const Outcome o = ReadAt(dos.newHeaderOffset, nt); o != kOk) return o;
    if (nt.signature != kPeSignature) return Outcome::NotProgram;
    uint32_t directoriesAt = 0;
    if (nt.optionalMagic == kMagicPe32) {
      directoriesAt = kDirectoriesAtPe32;
    } else if (nt.optionalMagic == kMagicPe32Plus) {
      directoriesAt = kDirectoriesAtPe32Plus;
    } else {
      return Outcome::NotProgram;
    }
    // The loader ignores directories past NumberOfRvaAndSizes or outside the optional header.
    if (nt.sizeOfOptionalHeader < directoriesAt + DataDirectories::kSize) return Outcome::NoResource;
    const uint64_t optionalAt = uint64_t{dos.newHeaderOffset} + NtHeaders::kOptionalHeaderAt;
    DataDirectories directories{};
    if (const Outcome o = ReadAt(optionalAt + directoriesAt, directories); o != kOk) return o;
    if (directories.numberOfRvaAndSizes <= kResourceDirectoryIndex || directories.resource.size == 0) {
      return Outcome::NoResource;
    }
    resources = directories.resource;

    const uint64_t tableAt = optionalAt + nt.sizeOfOptionalHeader;
    if (uint64_t{nt.numberOfSections} * SectionHeader::kSize > source_.Size()) return Outcome::Malformed;
    sections_.resize(nt.numberOfSections);
    return ReadArray(tableAt, std::span(sections_));
  }

  // Finds the section holding the resource tree. Only the pieces read must be in the file: the
  // loader maps a section cut short at the end of the file, so a block ahead of the cut is found.
  Outcome ResourceRoot(uint32_t resourceRva) {
    const std::optional<SectionHeader> section = SectionOf(resourceRva);
    if (!section) return Outcome::Malformed;
    root_ = uint64_t{section->pointerToRawData} + (resourceRva - section->virtualAddress);
    end_ = std::min(uint64_t{section->pointerToRawData} + section->sizeOfRawData, source_.Size());
    return root_ < end_ ? kOk : Outcome::Malformed;
  }

  // The one way bytes of the file are read: the structure is decoded only when all of it lies in
  // the file and was read.
  template <typename T>
  Outcome ReadAt(uint64_t offset, T& out) {
    std::array<std::byte, T::kSize> bytes{};
    if (offset > source_.Size() || bytes.size() > source_.Size() - offset) return Outcome::Malformed;
    if (!source_.Read(offset, bytes)) return Outcome::Unreadable;
    out = T::From(Fields<T::kSize>(bytes));
    return kOk;
  }

  // Structures one after another from `offset`, in one read of the file (a section table, a
  // directory's entries); each is decoded from its own bytes.
  template <typename T>
  Outcome ReadArray(uint64_t offset, std::span<T> out) {
    const uint64_t count = uint64_t{out.size()} * T::kSize;
    if (offset > source_.Size() || count > source_.Size() - offset) return Outcome::Malformed;
    bytes_.resize(static_cast<size_t>(count));
    if (!source_.Read(offset, bytes_)) return Outcome::Unreadable;
    std::array<std::byte, T::kSize> one{};
    for (size_t i = 0; i < out.size(); ++i) {
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(i * T::kSize), T::kSize, one.begin());
      out[i] = T::From(Fields<T::kSize>(one));
    }
    return kOk;
  }

  // A piece of the resource tree at `offset` from its root, which must lie in the section.
  template <typename T>
  Outcome ReadInSection(uint64_t offset, T& out) {
    if (!InSection(offset, T::kSize)) return Outcome::Malformed;
    return ReadAt(root_ + offset, out);
  }

  bool InSection(uint64_t offset, uint64_t count) const {
    return root_ + offset <= end_ && count <= end_ - (root_ + offset);
  }

  std::optional<SectionHeader> SectionOf(uint32_t rva) const {
    for (const SectionHeader& s : sections_) {
      if (rva >= s.virtualAddress && uint64_t{rva} < uint64_t{s.virtualAddress} + s.sizeOfRawData) return s;
    }
    return std::nullopt;
  }

  // Reads the id entries of the directory at `offset` (from the resource root) into `ids_`.
  // Revisiting a directory means a crafted loop.
  Outcome IdEntries(uint32_t offset) {
    if (std::find(visited_.begin(), visited_.begin() + visitedCount_, offset) != visited_.begin() + visitedCount_ ||
        visitedCount_ == visited_.size()) {
      return Outcome::Malformed;
    }
    visited_[visitedCount_++] = offset;
    if (const Outcome o = ReadInSection(offset, directory_); o != kOk) return o;
    // Named entries come first; only ids are ever looked up.
    const uint64_t idsAt = uint64_t{offset} + ResourceDirectoryHeader::kSize +
                           uint64_t{directory_.numberOfNamedEntries} * ResourceDirectoryEntry::kSize;
    if (!InSection(idsAt, uint64_t{directory_.numberOfIdEntries} * ResourceDirectoryEntry::kSize)) {
      return Outcome::Malformed;
    }
    ids_.resize(directory_.numberOfIdEntries);
    return ReadArray(root_ + idsAt, std::span(ids_));
  }

  // The directory that the first id entry equal to `id` leads to.
  Outcome SubDirectoryById(uint32_t offset, uint32_t id, uint32_t& subDirectory) {
    if (const Outcome o = IdEntries(offset); o != kOk) return o;
    const auto found = std::find_if(ids_.begin(), ids_.end(), [id](const auto& e) { return e.name == id; });
    if (found == ids_.end()) return Outcome::NoResource;
    if (!(found->offsetToData & kHighBit)) return Outcome::Malformed;
    subDirectory = found->offsetToData & ~kHighBit;
    return kOk;
  }

  // The order of the platform's loader, so both readers show the same block when a program
  // ships several languages.
  Outcome LanguageEntry(uint32_t offset, uint32_t& target) {
    if (const Outcome o = IdEntries(offset); o != kOk) return o;
    if (directory_.numberOfNamedEntries == 0 && ids_.empty()) return Outcome::NoResource;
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
      const auto found =
          std::find_if(ids_.begin(), ids_.end(), [language](const auto& e) { return e.name == language; });
      if (found != ids_.end()) {
        target = found->offsetToData;
        return kOk;
      }
    }
    // The directory's first entry, named or not.
    ResourceDirectoryEntry first{};
    if (const Outcome o = ReadInSection(uint64_t{offset} + ResourceDirectoryHeader::kSize, first); o != kOk) return o;
    target = first.offsetToData;
    return kOk;
  }

  ByteSource& source_;
  uint16_t userLanguage_;
  uint16_t systemLanguage_;
  std::vector<SectionHeader> sections_;
  std::array<uint32_t, 3> visited_{};  // exactly three levels are ever walked
  size_t visitedCount_ = 0;
  ResourceDirectoryHeader directory_{};  // the last directory read, whose id entries are in ids_
  std::vector<ResourceDirectoryEntry> ids_;
  std::vector<std::byte> bytes_;  // what ReadArray read last
  uint64_t root_ = 0;
  uint64_t end_ = 0;
};

}  // namespace

VersionResourceResult FindVersionResource(ByteSource& source, uint16_t userLanguage, uint16_t systemLanguage) {
  return Reader(source, userLanguage, systemLanguage).Find();
}

uint32_t VersionBlockSize(const VersionResource& resource) { return std::min(resource.size, kMaxBlockSize); }
