#pragma once
// Small PE images and version blocks made in memory, for tests of the version reader and for
// broken fixtures.
//
//   VersionNode          one node of a VS_VERSIONINFO tree (key, type, value, children), with
//                        optional overrides of the stored wLength / wValueLength.
//   SerializeVersionNode lays a node out as the resource compiler does (4-byte alignment).
//   StringNode, TranslationNode, FixedFileInfoBytes, MakeVersionInfo
//                        the usual pieces: MakeVersionInfo({10,20,30,40}, {{u"040904E4",
//                        {{u"CompanyName", u"Acme"}}}}, {{0x0409, 0x04E4}}) gives a whole block.
//   BuildPeImage         a PE32 or PE32+ image with a ".text" and a ".rsrc" section holding the
//                        given resources; PeImage tells where the interesting parts landed so a
//                        test can corrupt them (Put16/Put32).
//   WriteFile            writes bytes to a file (tests of the file-based calls).
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using Bytes = std::vector<std::byte>;

struct VersionNode {
  std::u16string key;
  uint16_t type = 1;  // 1 text, 0 binary
  Bytes value;
  std::optional<uint16_t> valueLength;  // stored wValueLength; default: characters (text) or bytes
  std::optional<uint16_t> length;       // stored wLength; default: the real size
  std::vector<VersionNode> children;
};

Bytes SerializeVersionNode(const VersionNode& node);

// A String node: the text and its NUL, wValueLength in characters including the NUL.
VersionNode StringNode(std::u16string key, std::u16string_view text);
// "VarFileInfo" with one "Translation" of the given (language, code page) pairs.
VersionNode TranslationNode(const std::vector<std::pair<uint16_t, uint16_t>>& entries);
Bytes FixedFileInfoBytes(std::array<uint16_t, 4> fileVersion);

struct StringTableSpec {
  std::u16string key;  // e.g. u"040904E4"
  std::vector<std::pair<std::u16string, std::u16string>> strings;
};
// Root "VS_VERSION_INFO" with the fixed part, a StringFileInfo holding the tables (omitted when
// there are none) and, when `translation` is given, a VarFileInfo.
VersionNode MakeVersionInfo(std::array<uint16_t, 4> fileVersion, const std::vector<StringTableSpec>& tables,
                            const std::optional<std::vector<std::pair<uint16_t, uint16_t>>>& translation);

// A resource type or name: an integer id or a string.
using ResourceId = std::variant<uint16_t, std::u16string>;
inline constexpr uint16_t kRtVersion = 16;

struct ResourceSpec {
  ResourceId type = kRtVersion;
  ResourceId name = uint16_t{1};
  uint16_t language = 0x0409;
  Bytes data;
};

struct PeImage {
  Bytes bytes;
  uint32_t peHeader = 0;         // file offset of "PE\0\0"
  uint32_t optionalHeader = 0;   // file offset of the optional header
  uint32_t resourceDataDir = 0;  // file offset of the resource data directory (RVA, Size)
  uint32_t sectionTable = 0;     // file offset of the section table
  uint32_t rsrcFileOffset = 0;   // file offset of the resource directory root
  uint32_t rsrcRva = 0;
  std::vector<uint32_t> dataEntries;  // file offsets of IMAGE_RESOURCE_DATA_ENTRY, in `resources` order
  std::vector<uint32_t> dataOffsets;  // file offsets of each resource's bytes
  uint32_t typeEntryOffset = 0;       // file offset of the root's first directory entry
};

struct PeOptions {
  bool pe32Plus = false;
};

// Resources are sorted into the directory as the resource compiler does (names first, then ids).
PeImage BuildPeImage(const std::vector<ResourceSpec>& resources, const PeOptions& options = {});
// The common case: one RT_VERSION resource, id 1, language 0409.
PeImage BuildPeImageWithVersion(const Bytes& block, const PeOptions& options = {});

void Put16(Bytes& bytes, size_t offset, uint16_t value);
void Put32(Bytes& bytes, size_t offset, uint32_t value);
uint16_t Get16(const Bytes& bytes, size_t offset);
uint32_t Get32(const Bytes& bytes, size_t offset);
Bytes AsBytes(std::u16string_view text);  // UTF-16LE, no NUL
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
