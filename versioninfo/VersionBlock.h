#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// A value found in a VS_VERSIONINFO block: where it starts (an offset into the block, always
// inside it) and its stored wValueLength, unconverted (characters for text, bytes for binary).
struct VersionValue {
  size_t offset;
  uint16_t length;
};

// Looks `path` up as VerQueryValueW does: names separated by '\', empty names skipped, each name
// equal to a child's key ignoring case; only children inside the parent's wLength are seen and a
// child of wLength 0 ends the search. Never reads outside `block`.
std::optional<VersionValue> FindVersionValue(std::span<const std::byte> block, std::u16string_view path);
