#include "versioninfo/VersionBlock.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/Text.h"

// Node layout: WORD wLength, WORD wValueLength, WORD wType, WCHAR szKey[] with its NUL, padding to
// 4 bytes, the value, padding to 4, the children (each at a multiple of 4 from the block start).
namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kNoName = ~size_t{0};  // the length of a key no name can equal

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

// Whether the key's characters at `key` equal the name's, ignoring case; the caller knows the
// key is as long as the name.
bool KeyCharactersEqual(const BlockView& view, size_t key, std::u16string_view name) {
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

// Compares only as far as the name reaches, so a crafted key without a NUL costs nothing per child.
bool KeyEquals(const BlockView& view, const Node& node, std::u16string_view name) {
  const size_t key = node.start + kHeaderSize;
  if (!view.Has(key, 2 * name.size() + 2) || view.Word(key + 2 * name.size()) != 0) return false;
  return KeyCharactersEqual(view, key, name);
}

// Where the first child of `parent`, whose key's NUL is at `keyEnd`, begins: after the parent's
// value, which text values count in characters and binary ones in bytes.
size_t FirstChildAt(const Node& parent, size_t keyEnd) {
  return AlignUp4(AlignUp4(keyEnd + 2) + size_t{parent.valueLength} * (parent.type != 0 ? 2 : 1));
}

// Where the sibling after the child read at `child` begins; nothing after a child of wLength 0,
// where the platform stops too.
std::optional<size_t> NextChildAt(const BlockView& view, size_t child) {
  const size_t length = view.Word(child);
  if (length == 0) return std::nullopt;
  return AlignUp4(child + length);
}

std::optional<Node> FindChild(const BlockView& view, const Node& parent, std::u16string_view name) {
  const std::optional<size_t> keyEnd = KeyEnd(view, parent);
  if (!keyEnd) return std::nullopt;
  for (std::optional<size_t> child = FirstChildAt(parent, *keyEnd); child && *child < parent.end;
       child = NextChildAt(view, *child)) {
    const std::optional<Node> node = ReadNode(view, *child);
    if (!node) return std::nullopt;
    if (KeyEquals(view, *node, name)) return node;
  }
  return std::nullopt;
}

// The node at `path`; nothing when a name is missing or the block has the 16-bit layout.
std::optional<Node> FindNode(const BlockView& view, std::u16string_view path) {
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
  return node;
}

// The value of a node whose key's NUL is at `keyEnd`.
std::optional<VersionValue> ValueAfterKey(const BlockView& view, const Node& node, size_t keyEnd) {
  // An empty value points at the key's NUL, so it reads as an empty string (as on Windows; wine
  // points past the key, at whatever follows).
  if (node.valueLength == 0) return VersionValue{keyEnd, 0};
  const size_t value = AlignUp4(keyEnd + 2);
  if (value >= view.Size()) return std::nullopt;
  return VersionValue{value, node.valueLength};
}

std::optional<VersionValue> ValueOf(const BlockView& view, const Node& node) {
  const std::optional<size_t> keyEnd = KeyEnd(view, node);
  if (!keyEnd) return std::nullopt;
  return ValueAfterKey(view, node, *keyEnd);
}

}  // namespace

std::optional<VersionValue> FindVersionValue(std::span<const std::byte> block, std::u16string_view path) {
  const BlockView view(block);
  const std::optional<Node> node = FindNode(view, path);
  if (!node) return std::nullopt;
  return ValueOf(view, *node);
}

void FindVersionValues(std::span<const std::byte> block, std::u16string_view parent,
                       std::span<const std::u16string_view> names, std::span<std::optional<VersionValue>> out) {
  if (names.size() > kMaxNamesAtOnce || out.size() != names.size()) {
    throw std::invalid_argument("FindVersionValues: names and values do not match");
  }
  std::fill(out.begin(), out.end(), std::nullopt);
  const BlockView view(block);
  const std::optional<Node> node = FindNode(view, parent);
  if (!node) return;
  // The walk of FindChild, once for all names: each name takes the first child that matches it,
  // even one whose value cannot be read, as a lookup of that name alone would.
  const std::optional<size_t> keyEnd = KeyEnd(view, *node);
  if (!keyEnd) return;
  const uint64_t all = names.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << names.size()) - 1;
  uint64_t decided = 0;
  size_t longest = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    longest = std::max(longest, names[i].size());
    if (!names[i].empty()) continue;
    out[i] = ValueAfterKey(view, *node, *keyEnd);  // an empty name is skipped, as in a path
    decided |= uint64_t{1} << i;
  }
  for (std::optional<size_t> child = FirstChildAt(*node, *keyEnd); child && *child < node->end && decided != all;
       child = NextChildAt(view, *child)) {
    const std::optional<Node> entry = ReadNode(view, *child);
    if (!entry) return;
    // A key equals a name only as long as it (a name holds no NUL): its length, found once, leaves
    // few names to compare. A key longer than every name is not measured to its end.
    const size_t key = *child + kHeaderSize;
    const size_t room = (view.Size() - key) / 2;  // ReadNode saw the header whole
    const size_t limit = std::min(room, longest + 1);
    size_t keyLength = 0;
    while (keyLength < limit && view.Word(key + 2 * keyLength) != 0) ++keyLength;
    if (keyLength == room) keyLength = kNoName;  // no NUL before the block's end
    for (size_t i = 0; i < names.size(); ++i) {
      const uint64_t bit = uint64_t{1} << i;
      if ((decided & bit) != 0 || names[i].size() != keyLength || !KeyCharactersEqual(view, key, names[i])) continue;
      decided |= bit;
      out[i] = ValueAfterKey(view, *entry, key + 2 * keyLength);
    }
  }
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
  void FindAll(std::span<const std::byte> block, std::u16string_view parent, std::span<const std::u16string_view> names,
               std::span<std::optional<VersionValue>> out) const override {
    FindVersionValues(block, parent, names, out);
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

void VersionLookup::FindAll(std::span<const std::byte> block, std::u16string_view parent,
                            std::span<const std::u16string_view> names,
                            std::span<std::optional<VersionValue>> out) const {
  std::u16string path(parent);
  path += u'\\';
  const size_t nameAt = path.size();
  for (size_t i = 0; i < names.size() && i < out.size(); ++i) {
    path.replace(nameAt, std::u16string::npos, names[i]);
    out[i] = Find(block, path);
  }
}

void VersionBlock::TextOf(const std::optional<VersionValue>& value, std::u16string& out) const {
  out.clear();
  if (!value || value->length == 0 || value->offset >= bytes_.size()) return;
  const std::byte* const text = bytes_.data() + value->offset;
  const size_t room = (bytes_.size() - value->offset) / 2;
  size_t length = 0;
  while (length < room && (text[2 * length] != std::byte{0} || text[2 * length + 1] != std::byte{0})) ++length;
  out.resize(length);
  for (size_t i = 0; i < length; ++i) {
    out[i] = static_cast<char16_t>(std::to_integer<uint16_t>(text[2 * i]) |
                                   (std::to_integer<uint16_t>(text[2 * i + 1]) << 8));
  }
}

std::u16string VersionBlock::Text(std::u16string_view path) const {
  std::u16string text;
  TextOf(Find(path), text);
  return text;
}

void VersionBlock::Texts(std::u16string_view parent, std::span<const std::u16string_view> names,
                         std::span<std::u16string* const> out) const {
  std::array<std::optional<VersionValue>, kMaxNamesAtOnce> values;
  if (names.size() > values.size() || out.size() != names.size()) {
    throw std::invalid_argument("VersionBlock::Texts: names and texts do not match");
  }
  lookup_->FindAll(bytes_, parent, names, std::span(values.data(), names.size()));
  for (size_t i = 0; i < names.size(); ++i) TextOf(values[i], *out[i]);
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

std::array<char16_t, 8> TranslationKeyDigits(TLandCodepage entry) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const uint32_t both = (uint32_t{entry.wLanguage} << 16) | entry.wCodePage;
  std::array<char16_t, 8> key{};
  for (size_t i = 0; i < 8; ++i) key[i] = kDigits[(both >> (28 - 4 * i)) & 0xF];
  return key;
}

std::u16string TranslationKey(TLandCodepage entry) {
  const std::array<char16_t, 8> key = TranslationKeyDigits(entry);
  return std::u16string(key.begin(), key.end());
}
