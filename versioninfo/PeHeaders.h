#pragma once
// The PE/COFF structures the version reader walks, each with only the fields it reads. Every field
// is named after its winnt.h member and decoded from the file's bytes at its documented offset,
// little-endian whatever the host's byte order or the compiler's packing.
#include <array>
#include <cstddef>
#include <cstdint>

// The fields of one structure's bytes; an offset that does not fit the structure fails to compile.
template <size_t Size>
class Fields {
 public:
  explicit Fields(const std::array<std::byte, Size>& bytes) : bytes_(bytes) {}

  template <size_t At>
  uint16_t U16() const {
    static_assert(At + 2 <= Size);
    return static_cast<uint16_t>(std::to_integer<uint16_t>(bytes_[At]) |
                                 (std::to_integer<uint16_t>(bytes_[At + 1]) << 8));
  }
  template <size_t At>
  uint32_t U32() const {
    return U16<At>() | (static_cast<uint32_t>(U16<At + 2>()) << 16);
  }

 private:
  const std::array<std::byte, Size>& bytes_;
};

// IMAGE_DOS_HEADER.e_magic: "MZ" for any program, PE or not.
struct DosSignature {
  static constexpr size_t kSize = 2;
  uint16_t magic;
  static DosSignature From(const Fields<kSize>& f) { return {f.U16<0x00>()}; }
};

// IMAGE_DOS_HEADER: where the PE headers start.
struct DosHeader {
  static constexpr size_t kSize = 64;
  uint32_t newHeaderOffset;  // e_lfanew
  static DosHeader From(const Fields<kSize>& f) { return {f.U32<0x3C>()}; }
};

// The "PE\0\0" signature, IMAGE_FILE_HEADER and the optional header's Magic, which says whether
// the rest of the optional header is laid out as PE32 or PE32+.
struct NtHeaders {
  static constexpr size_t kSize = 4 + 20 + 2;
  static constexpr uint32_t kOptionalHeaderAt = 4 + 20;
  uint32_t signature;
  uint16_t numberOfSections;
  uint16_t sizeOfOptionalHeader;
  uint16_t optionalMagic;
  static NtHeaders From(const Fields<kSize>& f) {
    return {f.U32<0x00>(), f.U16<4 + 0x02>(), f.U16<4 + 0x10>(), f.U16<kOptionalHeaderAt>()};
  }
};

// IMAGE_DATA_DIRECTORY.
struct DataDirectory {
  uint32_t virtualAddress;
  uint32_t size;
};

// Where NumberOfRvaAndSizes lies in the optional header; the data directories follow it.
inline constexpr uint32_t kDirectoriesAtPe32 = 92;
inline constexpr uint32_t kDirectoriesAtPe32Plus = 108;
inline constexpr uint32_t kResourceDirectoryIndex = 2;  // IMAGE_DIRECTORY_ENTRY_RESOURCE

// NumberOfRvaAndSizes and the data directories up to the resource directory.
struct DataDirectories {
  static constexpr size_t kSize = 4 + 8 * (kResourceDirectoryIndex + 1);
  uint32_t numberOfRvaAndSizes;
  DataDirectory resource;
  static DataDirectories From(const Fields<kSize>& f) {
    constexpr size_t resourceAt = 4 + 8 * kResourceDirectoryIndex;
    return {f.U32<0>(), {f.U32<resourceAt>(), f.U32<resourceAt + 4>()}};
  }
};

// IMAGE_SECTION_HEADER.
struct SectionHeader {
  static constexpr size_t kSize = 40;
  uint32_t virtualAddress;
  uint32_t sizeOfRawData;
  uint32_t pointerToRawData;
  static SectionHeader From(const Fields<kSize>& f) { return {f.U32<0x0C>(), f.U32<0x10>(), f.U32<0x14>()}; }
};

// IMAGE_RESOURCE_DIRECTORY: its entries follow it, the named ones first.
struct ResourceDirectoryHeader {
  static constexpr size_t kSize = 16;
  uint16_t numberOfNamedEntries;
  uint16_t numberOfIdEntries;
  static ResourceDirectoryHeader From(const Fields<kSize>& f) { return {f.U16<0x0C>(), f.U16<0x0E>()}; }
};

// IMAGE_RESOURCE_DIRECTORY_ENTRY: an id (or a name's offset) and, with the high bit set, the
// offset of a directory, else of a data entry.
struct ResourceDirectoryEntry {
  static constexpr size_t kSize = 8;
  uint32_t name;
  uint32_t offsetToData;
  static ResourceDirectoryEntry From(const Fields<kSize>& f) { return {f.U32<0x00>(), f.U32<0x04>()}; }
};

// IMAGE_RESOURCE_DATA_ENTRY.
struct ResourceDataEntry {
  static constexpr size_t kSize = 16;
  uint32_t offsetToData;  // an RVA
  uint32_t size;
  static ResourceDataEntry From(const Fields<kSize>& f) { return {f.U32<0x00>(), f.U32<0x04>()}; }
};
