/*
 * Tells from raw bytes which encoding a profile is in and converts between those bytes and UTF-16
 * code units. A byte-order mark settles the encoding; without one, the content does. TextOf gives
 * the range that DecodeText and AppendDecoded expect, with the mark already left out.
 * AppendEncoded goes the other way and adds no mark, so a caller that wants one puts it in `out`
 * first.
 */
#include "catalogue/ProfileEncoding.h"

#include <algorithm>
#include <cstdint>

#include "base/Text.h"
#include "catalogue/CodePages.h"

namespace profile {
namespace {

uint8_t Byte(std::span<const std::byte> bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

std::string_view AsChars(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void AppendBytes(std::string_view s, std::vector<std::byte>& out) {
  for (const char ch : s) out.push_back(static_cast<std::byte>(ch));
}

}  // namespace

std::optional<ProfileEncoding> ByteOrderMark(std::span<const std::byte> bytes) {
  const size_t n = bytes.size();
  if (n >= 2 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xFE) return ProfileEncoding::Utf16LE;
  if (n >= 2 && Byte(bytes, 0) == 0xFE && Byte(bytes, 1) == 0xFF) return ProfileEncoding::Utf16BE;
  if (n >= 3 && Byte(bytes, 0) == 0xEF && Byte(bytes, 1) == 0xBB && Byte(bytes, 2) == 0xBF) {
    return ProfileEncoding::Utf8Bom;
  }
  return std::nullopt;
}

size_t BomSize(ProfileEncoding e) {
  switch (e) {
    case ProfileEncoding::Utf8Bom: return 3;
    case ProfileEncoding::Utf16LE:
    case ProfileEncoding::Utf16BE: return 2;
    default: return 0;
  }
}

TextRange TextOf(std::span<const std::byte> bytes, ProfileEncoding e) {
  // The minimum keeps `begin` inside the buffer when it is shorter than the mark of `e`.
  const size_t begin = std::min(BomSize(e), bytes.size());
  const size_t unit = UnitSize(e);
  // Rounds down to whole units: 7 bytes of UTF-16 with a mark give begin 2 and end 2 + 5 / 2 * 2 =
  // 6.
  return {begin, begin + (bytes.size() - begin) / unit * unit};
}

size_t DecodeText(std::span<const std::byte> bytes, ProfileEncoding e, char16_t* out) {
  if (UnitSize(e) == 2) {
    const size_t units = bytes.size() / 2;
    for (size_t u = 0; u < units; ++u) out[u] = UnitAt(bytes, 2 * u, e);
    return units;
  }
  // ASCII reads the same in every 8-bit encoding: widen it directly, the usual case.
  size_t ascii = 0;
  while (ascii < bytes.size() && Byte(bytes, ascii) < 0x80) {
    out[ascii] = static_cast<char16_t>(Byte(bytes, ascii));
    ++ascii;
  }
  if (ascii == bytes.size()) return ascii;
  // The split never cuts a character: the bytes before it are all ASCII, and a multi-byte
  // character starts with a byte of 0x80 or more.
  const std::string_view rest = AsChars(bytes.subspan(ascii));
  if (e == ProfileEncoding::Ansi) return ascii + profile_platform::DecodeAnsi(rest, out + ascii);
  return ascii + FromUtf8(rest, out + ascii);
}

void AppendDecoded(std::span<const std::byte> bytes, ProfileEncoding e, std::u16string& out) {
  const size_t start = out.size();
  // One unit per byte is the upper limit, so the second resize drops what is left over: C3 A9 in
  // UTF-8 gets room for 2 units and fills 1.
  out.resize(start + bytes.size() / UnitSize(e));
  out.resize(start + DecodeText(bytes, e, out.data() + start));
}

void AppendEncoded(std::u16string_view text, ProfileEncoding e, std::vector<std::byte>& out) {
  switch (e) {
    case ProfileEncoding::Utf16LE:
    case ProfileEncoding::Utf16BE:
      for (const char16_t c : text) {
        // U+20AC splits into lo AC and hi 20: AC 20 in little-endian order, 20 AC in big-endian.
        const auto lo = static_cast<std::byte>(c & 0xFF);
        const auto hi = static_cast<std::byte>(c >> 8);
        if (e == ProfileEncoding::Utf16LE) {
          out.push_back(lo), out.push_back(hi);
        } else {
          out.push_back(hi), out.push_back(lo);
        }
      }
      return;
    case ProfileEncoding::Utf8:
    case ProfileEncoding::Utf8Bom: AppendBytes(ToUtf8(text), out); return;
    case ProfileEncoding::Ansi: AppendBytes(profile_platform::EncodeAnsi(text), out); return;
  }
}

}  // namespace profile

ProfileEncoding DetectProfileEncoding(std::span<const std::byte> bytes) {
  if (const auto marked = profile::ByteOrderMark(bytes)) return *marked;
  // Pure ASCII reads the same either way and counts as ANSI.
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return static_cast<uint8_t>(b) < 0x80; });
  // Must come before the UTF-8 test, which pure ASCII would pass too. Empty input also ends here.
  if (ascii) return ProfileEncoding::Ansi;
  return IsValidUtf8(profile::AsChars(bytes)) ? ProfileEncoding::Utf8 : ProfileEncoding::Ansi;
}

const char16_t* EncodingName(ProfileEncoding encoding) {
  switch (encoding) {
    case ProfileEncoding::Ansi: return u"ANSI";
    case ProfileEncoding::Utf8: return u"UTF-8";
    case ProfileEncoding::Utf8Bom: return u"UTF-8 with a byte-order mark";
    case ProfileEncoding::Utf16LE: return u"UTF-16LE";
    case ProfileEncoding::Utf16BE: return u"UTF-16BE";
  }
  return u"?";
}
