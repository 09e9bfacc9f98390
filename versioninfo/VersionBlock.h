#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "versioninfo/VersionData.h"

// A value found in a VS_VERSIONINFO block: where it starts (an offset into the block, always
// inside it) and its stored wValueLength, unconverted (characters for text, bytes for binary).
struct VersionValue {
  size_t offset;
  uint32_t length;
};

// Looks `path` up as VerQueryValueW does: names separated by '\', empty names skipped, each name
// equal to a child's key ignoring case; only children inside the parent's wLength are seen and a
// child of wLength 0 ends the search. Never reads outside `block`.
std::optional<VersionValue> FindVersionValue(std::span<const std::byte> block, std::u16string_view path);

// Each of `names` under `parent`, into out[i] (as long as `names`), as FindVersionValue finds
// `parent` + '\' + names[i], in one pass over the parent's children. A name holds no '\' and no
// NUL (an empty one finds the parent); at most kMaxNamesAtOnce names.
inline constexpr size_t kMaxNamesAtOnce = 64;
void FindVersionValues(std::span<const std::byte> block, std::u16string_view parent,
                       std::span<const std::u16string_view> names, std::span<std::optional<VersionValue>> out);

// A value version.dll points at, as an offset into `block`: nothing when the pointer lies outside
// it, since version.dll trusts the lengths inside the block. An empty value may point anywhere.
std::optional<VersionValue> ValueAt(std::span<const std::byte> block, const void* value, uint32_t length);

// How values are found in a block: FindVersionValue in every build; the Windows build's version.dll
// source asks VerQueryValueW, so the launcher sees exactly what Windows sees.
class VersionLookup {
 public:
  virtual ~VersionLookup() = default;
  virtual std::optional<VersionValue> Find(std::span<const std::byte> block, std::u16string_view path) const = 0;
  // Several names under one parent, as FindVersionValues takes them; by default one Find each.
  virtual void FindAll(std::span<const std::byte> block, std::u16string_view parent,
                       std::span<const std::u16string_view> names, std::span<std::optional<VersionValue>> out) const;
  // The system's words for a value that is not there.
  virtual std::u16string NotFoundMessage() const = 0;
};
// FindVersionValue, with the words Windows uses for a value that is not there.
const VersionLookup& VersionBlockWalk();

// One file's version block, read once: every answer about the file comes from this copy, so a
// file rewritten meanwhile never gives a mixed answer. No read goes past the bytes, whatever
// lengths the block claims.
class VersionBlock {
 public:
  explicit VersionBlock(std::vector<std::byte> bytes, const VersionLookup& lookup = VersionBlockWalk())
      : bytes_(std::move(bytes)), lookup_(&lookup) {}

  std::span<const std::byte> Bytes() const { return bytes_; }
  std::optional<VersionValue> Find(std::u16string_view path) const { return lookup_->Find(bytes_, path); }
  std::u16string NotFoundMessage() const { return lookup_->NotFoundMessage(); }

  // The text at `path` up to its NUL; "" when it is not there or its stored length is 0 (wine then
  // points into the next node).
  std::u16string Text(std::u16string_view path) const;
  // The texts of `names` under `parent` (see FindVersionValues), each as Text reads it, into
  // *out[i]: what the strings held is replaced, their storage kept.
  void Texts(std::u16string_view parent, std::span<const std::u16string_view> names,
             std::span<std::u16string* const> out) const;
  // The fixed part, when the root holds all of it (a wValueLength of 0 is legal).
  std::optional<FixedFileInfo> FixedPart() const;
  // The first entry of the translation table; nothing when the table is missing, shorter than one
  // entry, or cut off by the end of the block.
  std::optional<TLandCodepage> FirstTranslation() const;

 private:
  void TextOf(const std::optional<VersionValue>& value, std::u16string& out) const;

  std::vector<std::byte> bytes_;
  const VersionLookup* lookup_;
};

// A translation entry as the key of its string table: eight upper-case hexadecimal digits,
// language then code page ("040904E4").
std::u16string TranslationKey(TLandCodepage entry);
std::array<char16_t, 8> TranslationKeyDigits(TLandCodepage entry);
