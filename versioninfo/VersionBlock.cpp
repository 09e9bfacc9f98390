#include "versioninfo/VersionBlock.h"

#include <algorithm>
#include <cstring>

#include "base/Text.h"

// Node layout: WORD wLength, WORD wValueLength, WORD wType, WCHAR szKey[] with its NUL, padding to
// 4 bytes, the value, padding to 4, the children (each at a multiple of 4 from the block start).
namespace {

constexpr size_t kHeaderSize = 6;

size_t AlignUp4(size_t offset) { return (offset + 3) & ~size_t{3}; }

class BlockView {
 public:
  explicit BlockView(std::span<const std::byte> block) : block_(block) {}

  bool Has(size_t offset, size_t count) const { return offset <= block_.size() && count <= block_.size() - offset; }
  uint16_t Word(size_t offset) const {  // caller checked Has(offset, 2); the block may be unaligned
    return static_cast<uint16_t>(std::to_integer<uint16_t>(block_[offset]) |
                                 (std::to_integer<uint16_t>(block_[offset + 1]) << 8));
  }
  size_t Size() const { return block_.size(); }

 private:
  std::span<const std::byte> block_;
};

struct Node {
  size_t start;
  size_t end;  // start + wLength, cut at the block's end
  uint16_t valueLength;
  uint16_t type;
};

std::optional<Node> ReadNode(const BlockView& view, size_t start) {
  if (!view.Has(start, kHeaderSize)) return std::nullopt;
  const size_t length = view.Word(start);
  return Node{start, view.Has(start, length) ? start + length : view.Size(), view.Word(start + 2),
              view.Word(start + 4)};
}

// Offset of the key's NUL; nothing when the key runs off the block.
std::optional<size_t> KeyEnd(const BlockView& view, const Node& node) {
  for (size_t at = node.start + kHeaderSize; view.Has(at, 2); at += 2) {
    if (view.Word(at) == 0) return at;
  }
  return std::nullopt;
}

// Compares only as far as the name reaches, so a crafted key without a NUL costs nothing per child.
bool KeyEquals(const BlockView& view, const Node& node, std::u16string_view name) {
  const size_t key = node.start + kHeaderSize;
  if (!view.Has(key, 2 * name.size() + 2) || view.Word(key + 2 * name.size()) != 0) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t stored = view.Word(key + 2 * i);
    const char16_t wanted = name[i];
    if (stored == wanted) continue;
    // Keys are nearly always ASCII: fold letters here and leave the table to the rest.
    if (stored < 0x80 && wanted < 0x80) {
      const char16_t lower = stored | 0x20;
      if ((stored ^ wanted) == 0x20 && lower >= u'a' && lower <= u'z') continue;
      return false;
    }
    if (ToUpperOrdinal(stored) != ToUpperOrdinal(wanted)) return false;
  }
  return true;
}

std::optional<Node> FindChild(const BlockView& view, const Node& parent, std::u16string_view name) {
  const std::optional<size_t> keyEnd = KeyEnd(view, parent);
  if (!keyEnd) return std::nullopt;
  // Text values are counted in characters, binary ones in bytes.
  size_t child = AlignUp4(AlignUp4(*keyEnd + 2) + size_t{parent.valueLength} * (parent.type != 0 ? 2 : 1));
  while (child < parent.end) {
    const std::optional<Node> node = ReadNode(view, child);
    if (!node) return std::nullopt;
    if (KeyEquals(view, *node, name)) return node;
    const size_t length = view.Word(child);
    if (length == 0) return std::nullopt;  // the platform stops here too
    child = AlignUp4(child + length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<VersionValue> FindVersionValue(std::span<const std::byte> block, std::u16string_view path) {
  const BlockView view(block);
  std::optional<Node> node = ReadNode(view, 0);
  if (!node) return std::nullopt;
  // A byte of text at offset 4 marks the 16-bit layout, which executables of our kind never carry.
  if ((node->type & 0xFF) >= 0x20) return std::nullopt;
  const size_t nul = path.find(u'\0');
  if (nul != std::u16string_view::npos) path = path.substr(0, nul);  // the platform reads a C string
  size_t at = 0;
  while (at < path.size()) {
    const size_t slash = std::min(path.find(u'\\', at), path.size());
    if (slash > at) {
      node = FindChild(view, *node, path.substr(at, slash - at));
      if (!node) return std::nullopt;
    }
    at = slash + 1;
  }
  const std::optional<size_t> keyEnd = KeyEnd(view, *node);
  if (!keyEnd) return std::nullopt;
  // An empty value points at the key's NUL, so it reads as an empty string (as on Windows; wine
  // points past the key, at whatever follows).
  if (node->valueLength == 0) return VersionValue{*keyEnd, 0};
  const size_t value = AlignUp4(*keyEnd + 2);
  if (value >= block.size()) return std::nullopt;
  return VersionValue{value, node->valueLength};
}

std::optional<VersionValue> ValueAt(std::span<const std::byte> block, const void* value, uint32_t length) {
  const auto begin = reinterpret_cast<uintptr_t>(block.data());
  const auto at = reinterpret_cast<uintptr_t>(value);
  const bool inside = at >= begin && at - begin < block.size();
  if (length == 0) return VersionValue{inside ? at - begin : 0, 0};
  if (!inside) return std::nullopt;
  return VersionValue{at - begin, length};
}

namespace {

constexpr char16_t kTranslationPath[] = u"\\VarFileInfo\\Translation\\";

// Whether `count` bytes of the value lie inside the block, whatever its stored length claims.
bool Holds(std::span<const std::byte> bytes, const VersionValue& value, size_t count) {
  return value.length >= count && value.offset <= bytes.size() && count <= bytes.size() - value.offset;
}

uint16_t WordAt(std::span<const std::byte> bytes, size_t offset) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(bytes[offset]) |
                               (std::to_integer<uint16_t>(bytes[offset + 1]) << 8));
}

class Walk final : public VersionLookup {
 public:
  std::optional<VersionValue> Find(std::span<const std::byte> block, std::u16string_view path) const override {
    return FindVersionValue(block, path);
  }
  std::u16string NotFoundMessage() const override {
    return u"The specified resource type cannot be found in the image file.";
  }
};

}  // namespace

const VersionLookup& VersionBlockWalk() {
  static const Walk walk;
  return walk;
}

std::u16string VersionBlock::Text(std::u16string_view path) const {
  const std::optional<VersionValue> value = Find(path);
  if (!value || value->length == 0) return {};
  size_t end = value->offset;
  while (end + 2 <= bytes_.size() && WordAt(bytes_, end) != 0) end += 2;
  std::u16string text((end - value->offset) / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(WordAt(bytes_, value->offset + 2 * i));
  return text;
}

std::optional<FixedFileInfo> VersionBlock::FixedPart() const {
  const std::optional<VersionValue> value = Find(u"\\");
  if (!value || !Holds(bytes_, *value, sizeof(FixedFileInfo))) return std::nullopt;
  FixedFileInfo info;
  std::memcpy(&info, bytes_.data() + value->offset, sizeof info);
  return info;
}

std::optional<TLandCodepage> VersionBlock::FirstTranslation() const {
  const std::optional<VersionValue> value = Find(kTranslationPath);
  // The stored length may promise an entry that the block's end cuts off.
  if (!value || !Holds(bytes_, *value, sizeof(TLandCodepage))) return std::nullopt;
  return TLandCodepage{WordAt(bytes_, value->offset), WordAt(bytes_, value->offset + 2)};
}

std::u16string TranslationKey(TLandCodepage entry) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const uint32_t both = (uint32_t{entry.wLanguage} << 16) | entry.wCodePage;
  std::u16string key(8, u'0');
  for (size_t i = 0; i < 8; ++i) key[i] = kDigits[(both >> (28 - 4 * i)) & 0xF];
  return key;
}
