#pragma once
// How the bytes of a profile file are text: the encoding a file is in, and its text decoded and
// encoded code unit by code unit, for the reader and the writer.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Without a byte-order mark a file is Utf8 when it is valid UTF-8 and holds at least one non-ASCII
// byte, otherwise Ansi (the system ANSI code page on Windows, Windows-1252 elsewhere); pure ASCII
// reads the same either way and is written as ANSI.
enum class ProfileEncoding { Ansi, Utf8, Utf8Bom, Utf16LE, Utf16BE };

// The byte-order mark decides (UTF-16LE/BE, UTF-8); without one, UTF-8 when valid, else ANSI.
ProfileEncoding DetectProfileEncoding(std::span<const std::byte> bytes);

// The encoding as every message to users names it: "UTF-16BE", "UTF-8 with a byte-order mark"...
const char16_t* EncodingName(ProfileEncoding encoding);

namespace profile {

// The encoding a byte-order mark at the start of `bytes` names, or nullopt without one.
std::optional<ProfileEncoding> ByteOrderMark(std::span<const std::byte> bytes);

size_t BomSize(ProfileEncoding e);
// Bytes per code unit: 2 in UTF-16, 1 otherwise.
inline size_t UnitSize(ProfileEncoding e) {
  return (e == ProfileEncoding::Utf16LE || e == ProfileEncoding::Utf16BE) ? 2 : 1;
}

// Where the text of a file lies: after the byte-order mark, and without a stray last byte of a
// UTF-16 file (which is not a code unit).
struct TextRange {
  size_t begin = 0;
  size_t end = 0;
};
TextRange TextOf(std::span<const std::byte> bytes, ProfileEncoding e);

// The code unit at byte offset `i` (a byte in the 8-bit encodings).
inline char16_t UnitAt(std::span<const std::byte> bytes, size_t i, ProfileEncoding e) {
  const auto a = static_cast<unsigned>(bytes[i]);
  if (e == ProfileEncoding::Utf16LE) return static_cast<char16_t>(a | (static_cast<unsigned>(bytes[i + 1]) << 8));
  if (e == ProfileEncoding::Utf16BE) return static_cast<char16_t>((a << 8) | static_cast<unsigned>(bytes[i + 1]));
  return static_cast<char16_t>(a);
}

// Writes the text of `bytes` (whole code units, no byte-order mark) to `out`, which has room for
// bytes.size() / UnitSize(e) code units, and returns the number written. Invalid UTF-8 gives one
// U+FFFD per byte.
size_t DecodeText(std::span<const std::byte> bytes, ProfileEncoding e, char16_t* out);
void AppendDecoded(std::span<const std::byte> bytes, ProfileEncoding e, std::u16string& out);
// Characters ANSI lacks become '?'.
void AppendEncoded(std::u16string_view text, ProfileEncoding e, std::vector<std::byte>& out);

}  // namespace profile
