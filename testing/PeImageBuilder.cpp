/*
 * Builds version resources and small PE images as byte vectors, so that a test can read them or
 * spoil chosen fields. A tree of version nodes is serialised recursively, and the resulting block
 * can become the data of a resource. The image builder first walks the resources to fix the offset
 * of each part of the section, and only then allocates the image and writes headers, directories,
 * strings and data at those offsets. Both passes walk the same sorted maps, so these must not
 * change in between. Multi-byte values are little-endian throughout.
 */
#include "testing/PeImageBuilder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <type_traits>

namespace {

void Append16(Bytes& out, uint16_t value) {
  out.push_back(std::byte(value & 0xFF));
  out.push_back(std::byte(value >> 8));
}

void Append32(Bytes& out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value & 0xFFFF));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

void PadTo4(Bytes& out, size_t start) {
  while ((out.size() - start) % 4 != 0) out.push_back(std::byte{0});
}

// Rounds up to a multiple of alignment, which must not be zero: 0x201 with 0x200 gives 0x400,
// while 0x200 and 0 stay as they are.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Ids sort after names; names among themselves ordinally, as the resource compiler writes them.
bool IdLess(const ResourceId& a, const ResourceId& b) {
  if (a.index() != b.index()) return a.index() == 1;
  if (a.index() == 0) return std::get<0>(a) < std::get<0>(b);
  return std::get<1>(a) < std::get<1>(b);
}

struct IdOrder {
  bool operator()(const ResourceId& a, const ResourceId& b) const { return IdLess(a, b); }
};

}  // namespace

// Overwrites two bytes in place and does not grow the vector; at() throws std::out_of_range when
// the offset lies past the end.
void Put16(Bytes& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = std::byte(value & 0xFF);
  bytes.at(offset + 1) = std::byte(value >> 8);
}

void Put32(Bytes& bytes, size_t offset, uint32_t value) {
  Put16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
  Put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

uint16_t Get16(const Bytes& bytes, size_t offset) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(bytes.at(offset)) |
                               (std::to_integer<uint16_t>(bytes.at(offset + 1)) << 8));
}

uint32_t Get32(const Bytes& bytes, size_t offset) {
  // The high half is widened before the shift, since a uint16_t would be promoted to int and
  // values from 0x8000 up would not fit.
  return Get16(bytes, offset) | (static_cast<uint32_t>(Get16(bytes, offset + 2)) << 16);
}

Bytes AsBytes(std::u16string_view text) {
  Bytes out;
  for (char16_t c : text) Append16(out, c);
  return out;
}

// Writes header, key, value and children in that order, then goes back for wLength, which is known
// only once the children are in. The stored lengths may be overridden, but the bytes laid out are
// the real ones, so an override can give a block whose header disagrees with its content.
Bytes SerializeVersionNode(const VersionNode& node) {
  Bytes out;
  Append16(out, 0);  // wLength, patched below
  // Text counts UTF-16 units and binary counts bytes: the 10 bytes of "Acme" with its NUL are
  // stored as 5.
  const uint16_t valueLength = node.valueLength
                                   ? *node.valueLength
                                   : static_cast<uint16_t>(node.type == 1 ? node.value.size() / 2 : node.value.size());
  Append16(out, valueLength);
  Append16(out, node.type);
  const Bytes key = AsBytes(node.key);
  out.insert(out.end(), key.begin(), key.end());
  Append16(out, 0);
  PadTo4(out, 0);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const VersionNode& child : node.children) {
    // A child starts on a 4-byte boundary, so the padding it computed from its own start still
    // holds inside the parent. The gap counts in the parent's wLength, not in that of the child
    // before it.
    PadTo4(out, 0);
    const Bytes childBytes = SerializeVersionNode(child);
    out.insert(out.end(), childBytes.begin(), childBytes.end());
  }
  if (out.size() > 0xFFFF) throw std::length_error("version node larger than a WORD can describe");
  Put16(out, 0, node.length ? *node.length : static_cast<uint16_t>(out.size()));
  return out;
}

VersionNode StringNode(std::u16string key, std::u16string_view text) {
  VersionNode node{std::move(key), 1, AsBytes(text), std::nullopt, std::nullopt, {}};
  // Appended before serialisation, so the NUL enters the computed wValueLength.
  Append16(node.value, 0);
  return node;
}

VersionNode TranslationNode(const std::vector<std::pair<uint16_t, uint16_t>>& entries) {
  // Type 0 makes wValueLength a byte count, 4 for each pair.
  VersionNode var{u"Translation", 0, {}, std::nullopt, std::nullopt, {}};
  for (const auto& [language, codePage] : entries) {
    Append16(var.value, language);
    Append16(var.value, codePage);
  }
  return VersionNode{u"VarFileInfo", 1, {}, std::nullopt, std::nullopt, {var}};
}

// Gives 13 DWORDs, 52 bytes, with the one version stored as both file and product version. {10,
// 20, 30, 40} becomes 0x000A0014 and 0x001E0028.
Bytes FixedFileInfoBytes(std::array<uint16_t, 4> v) {
  Bytes out;
  Append32(out, 0xFEEF04BD);
  Append32(out, 0x00010000);
  Append32(out, (static_cast<uint32_t>(v[0]) << 16) | v[1]);  // file version MS
  Append32(out, (static_cast<uint32_t>(v[2]) << 16) | v[3]);  // file version LS
  Append32(out, (static_cast<uint32_t>(v[0]) << 16) | v[1]);  // product version MS
  Append32(out, (static_cast<uint32_t>(v[2]) << 16) | v[3]);  // product version LS
  Append32(out, 0x3F);                                        // flags mask
  Append32(out, 0);                                           // flags
  Append32(out, 0x00040004);                                  // VOS_NT_WINDOWS32
  Append32(out, 1);                                           // VFT_APP
  Append32(out, 0);
  Append32(out, 0);
  Append32(out, 0);
  return out;
}

VersionNode MakeVersionInfo(std::array<uint16_t, 4> fileVersion, const std::vector<StringTableSpec>& tables,
                            const std::optional<std::vector<std::pair<uint16_t, uint16_t>>>& translation) {
  VersionNode root{u"VS_VERSION_INFO", 0, FixedFileInfoBytes(fileVersion), std::nullopt, std::nullopt, {}};
  if (!tables.empty()) {
    VersionNode stringFileInfo{u"StringFileInfo", 1, {}, std::nullopt, std::nullopt, {}};
    for (const StringTableSpec& table : tables) {
      VersionNode tableNode{table.key, 1, {}, std::nullopt, std::nullopt, {}};
      for (const auto& [name, text] : table.strings) tableNode.children.push_back(StringNode(name, text));
      stringFileInfo.children.push_back(std::move(tableNode));
    }
    root.children.push_back(std::move(stringFileInfo));
  }
  if (translation) root.children.push_back(TranslationNode(*translation));
  return root;
}

PeImage BuildPeImage(const std::vector<ResourceSpec>& resources, const PeOptions& options) {
  // type -> name -> language -> index into `resources`
  std::map<ResourceId, std::map<ResourceId, std::map<uint16_t, size_t>, IdOrder>, IdOrder> tree;
  for (size_t i = 0; i < resources.size(); ++i) {
    // The tree holds one index per type, name and language, so the combinations passed in must
    // differ.
    tree[resources[i].type][resources[i].name][resources[i].language] = i;
  }

  // Offsets inside the section: directories, then name strings, then data entries, then data.
  uint32_t cursor = 16 + 8 * static_cast<uint32_t>(tree.size());
  std::map<const void*, uint32_t> dirOffset;  // keyed by the map node that the directory lists
  // The address of a nested map serves as its key, which works because std::map does not move its
  // nodes. The maps must therefore be passed on by reference, not copied.
  for (auto& [type, names] : tree) {
    dirOffset[&names] = cursor;
    cursor += 16 + 8 * static_cast<uint32_t>(names.size());
  }
  for (auto& [type, names] : tree) {
    for (auto& [name, languages] : names) {
      dirOffset[&languages] = cursor;
      cursor += 16 + 8 * static_cast<uint32_t>(languages.size());
    }
  }
  std::map<std::u16string, uint32_t> nameOffset;
  // A string used several times, as type or as name, is stored once: a 16-bit count, then the
  // units without a NUL.
  auto addName = [&](const ResourceId& id) {
    if (id.index() == 1 && !nameOffset.count(std::get<1>(id))) {
      nameOffset[std::get<1>(id)] = cursor;
      cursor += 2 + 2 * static_cast<uint32_t>(std::get<1>(id).size());
    }
  };
  for (auto& [type, names] : tree) {
    addName(type);
    for (auto& [name, languages] : names) addName(name);
  }
  cursor = AlignUp(cursor, 4);
  std::vector<uint32_t> entryOffset(resources.size()), dataOffset(resources.size());
  for (auto& [type, names] : tree)
    for (auto& [name, languages] : names)
      for (auto& [language, index] : languages) {
        // Entries are placed in tree order but looked up by the caller's index; the data below
        // follows the caller's order.
        entryOffset[index] = cursor;
        cursor += 16;
      }
  for (size_t i = 0; i < resources.size(); ++i) {
    cursor = AlignUp(cursor, 8);
    dataOffset[i] = cursor;
    cursor += static_cast<uint32_t>(resources[i].data.size());
  }
  const uint32_t rsrcSize = cursor;

  constexpr uint32_t kFileAlign = 0x200, kSectionAlign = 0x1000;
  // The headers end before 0x200: for PE32+ the section table starts at 0x188 and its two 40-byte
  // rows end at 0x1D8.
  constexpr uint32_t kPeHeader = 0x80, kTextRva = 0x1000, kTextRaw = 0x200, kRsrcRva = 0x2000, kRsrcRaw = 0x400;
  const uint32_t optionalSize = options.pe32Plus ? 240 : 224;
  const uint32_t optional = kPeHeader + 24;
  const uint32_t sectionTable = optional + optionalSize;
  const uint32_t rsrcRawSize = AlignUp(rsrcSize, kFileAlign);

  // Zero-filled, so header fields not written below are zero.
  Bytes image(kRsrcRaw + rsrcRawSize, std::byte{0});
  image[0] = std::byte{'M'};
  image[1] = std::byte{'Z'};
  Put32(image, 0x3C, kPeHeader);
  image[kPeHeader] = std::byte{'P'};
  image[kPeHeader + 1] = std::byte{'E'};
  const uint32_t coff = kPeHeader + 4;
  Put16(image, coff, options.pe32Plus ? 0x8664 : 0x014C);
  Put16(image, coff + 2, 2);  // sections
  Put16(image, coff + 16, static_cast<uint16_t>(optionalSize));
  Put16(image, coff + 18, options.pe32Plus ? 0x0022 : 0x0102);  // executable (large-address aware / 32-bit)

  Put16(image, optional, options.pe32Plus ? 0x20B : 0x10B);
  image[optional + 2] = std::byte{2};       // linker version
  Put32(image, optional + 4, kFileAlign);   // SizeOfCode
  Put32(image, optional + 8, rsrcRawSize);  // SizeOfInitializedData
  Put32(image, optional + 16, kTextRva);    // entry point
  Put32(image, optional + 20, kTextRva);    // BaseOfCode
  // PE32+ has no BaseOfData; its ImageBase takes all 8 bytes, here 0x140000000.
  if (options.pe32Plus) {
    Put32(image, optional + 24, 0x40000000);  // ImageBase low
    Put32(image, optional + 28, 0x1);         // ImageBase high
  } else {
    Put32(image, optional + 24, kRsrcRva);  // BaseOfData
    Put32(image, optional + 28, 0x400000);  // ImageBase
  }
  Put32(image, optional + 32, kSectionAlign);
  Put32(image, optional + 36, kFileAlign);
  Put16(image, optional + 40, options.pe32Plus ? 5 : 4);  // OS version
  Put16(image, optional + 48, options.pe32Plus ? 5 : 4);  // subsystem version
  Put16(image, optional + 50, options.pe32Plus ? 2 : 0);
  Put32(image, optional + 56, kRsrcRva + AlignUp(std::max(rsrcSize, 1u), kSectionAlign));  // SizeOfImage
  Put32(image, optional + 60, kTextRaw);                                                   // SizeOfHeaders
  Put16(image, optional + 68, 2);                                                          // GUI
  uint32_t dirs;
  // Stack and heap sizes are 8 bytes wide in PE32+, where the upper halves stay zero. That moves
  // the data directories from offset 96 to 112.
  if (options.pe32Plus) {
    Put32(image, optional + 72, 0x100000);
    Put32(image, optional + 80, 0x1000);
    Put32(image, optional + 88, 0x100000);
    Put32(image, optional + 96, 0x1000);
    Put32(image, optional + 108, 16);
    dirs = optional + 112;
  } else {
    Put32(image, optional + 72, 0x100000);
    Put32(image, optional + 76, 0x1000);
    Put32(image, optional + 80, 0x100000);
    Put32(image, optional + 84, 0x1000);
    Put32(image, optional + 92, 16);
    dirs = optional + 96;
  }
  const uint32_t resourceDataDir = dirs + 2 * 8;
  Put32(image, resourceDataDir, kRsrcRva);
  Put32(image, resourceDataDir + 4, rsrcSize);

  // The name must fit the 8-byte field; shorter ones end in the zeros already there.
  auto putSection = [&](uint32_t at, const char* name, uint32_t virtualSize, uint32_t rva, uint32_t rawSize,
                        uint32_t raw, uint32_t characteristics) {
    std::memcpy(image.data() + at, name, std::strlen(name));
    Put32(image, at + 8, virtualSize);
    Put32(image, at + 12, rva);
    Put32(image, at + 16, rawSize);
    Put32(image, at + 20, raw);
    Put32(image, at + 36, characteristics);
  };
  putSection(sectionTable, ".text", 1, kTextRva, kFileAlign, kTextRaw, 0x60000020);
  putSection(sectionTable + 40, ".rsrc", rsrcSize, kRsrcRva, rsrcRawSize, kRsrcRaw, 0x40000040);
  image[kTextRaw] = std::byte{0xC3};  // ret

  auto idField = [&](const ResourceId& id) -> uint32_t {
    return id.index() == 0 ? std::get<0>(id) : (0x80000000u | nameOffset.at(std::get<1>(id)));
  };
  // Writes one directory at a section offset. Named and numeric entries are counted separately,
  // and the map order has put the named ones first, as the format needs. The language level has
  // plain integer keys, hence the compile-time branch.
  auto putDirectory = [&](uint32_t at, const auto& entries, auto target) {
    uint16_t named = 0, ids = 0;
    for (const auto& entry : entries) {
      if constexpr (std::is_same_v<std::decay_t<decltype(entry.first)>, ResourceId>) {
        (entry.first.index() == 1 ? named : ids)++;
      } else {
        ids++;
      }
    }
    Put16(image, kRsrcRaw + at + 12, named);
    Put16(image, kRsrcRaw + at + 14, ids);
    uint32_t slot = kRsrcRaw + at + 16;
    for (const auto& entry : entries) {
      if constexpr (std::is_same_v<std::decay_t<decltype(entry.first)>, ResourceId>) {
        Put32(image, slot, idField(entry.first));
      } else {
        Put32(image, slot, entry.first);
      }
      Put32(image, slot + 4, target(entry));
      slot += 8;
    }
  };
  // The high bit marks an offset that leads to another directory; the language level leaves it
  // clear, since its entries lead to data entries.
  putDirectory(0, tree, [&](const auto& entry) { return 0x80000000u | dirOffset.at(&entry.second); });
  for (auto& [type, names] : tree) {
    putDirectory(dirOffset.at(&names), names,
                 [&](const auto& entry) { return 0x80000000u | dirOffset.at(&entry.second); });
    for (auto& [name, languages] : names) {
      putDirectory(dirOffset.at(&languages), languages, [&](const auto& entry) { return entryOffset[entry.second]; });
    }
  }
  for (const auto& [name, at] : nameOffset) {
    Put16(image, kRsrcRaw + at, static_cast<uint16_t>(name.size()));
    const Bytes text = AsBytes(name);
    std::memcpy(image.data() + kRsrcRaw + at + 2, text.data(), text.size());
  }
  PeImage result;
  for (size_t i = 0; i < resources.size(); ++i) {
    // Directory offsets count from the start of the section, but a data entry holds an RVA. Offset
    // 88 is thus stored as 0x2058, while the bytes lie at 0x458 in the file.
    Put32(image, kRsrcRaw + entryOffset[i], kRsrcRva + dataOffset[i]);
    Put32(image, kRsrcRaw + entryOffset[i] + 4, static_cast<uint32_t>(resources[i].data.size()));
    // An empty resource keeps its entry with size 0; data() may be null for an empty vector, and
    // memcpy must not be given a null pointer.
    if (!resources[i].data.empty()) {
      std::memcpy(image.data() + kRsrcRaw + dataOffset[i], resources[i].data.data(), resources[i].data.size());
    }
    result.dataEntries.push_back(kRsrcRaw + entryOffset[i]);
    result.dataOffsets.push_back(kRsrcRaw + dataOffset[i]);
  }
  result.bytes = std::move(image);
  result.peHeader = kPeHeader;
  result.optionalHeader = optional;
  result.resourceDataDir = resourceDataDir;
  result.sectionTable = sectionTable;
  result.rsrcFileOffset = kRsrcRaw;
  result.rsrcRva = kRsrcRva;
  result.typeEntryOffset = kRsrcRaw + 16;
  return result;
}

// With a single numeric resource the three directories lie at 0, 24 and 48, the data entry at 72
// and the block at 88, so dataEntries[0] is 0x448 and dataOffsets[0] is 0x458.
PeImage BuildPeImageWithVersion(const Bytes& block, const PeOptions& options) {
  return BuildPeImage({ResourceSpec{kRtVersion, uint16_t{1}, 0x0409, block}}, options);
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}
