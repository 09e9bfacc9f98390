/*
 * Converts between Windows-1252 bytes and UTF-16 with one shared table for 0x80-0x9F; other values
 * pass through unchanged. Decoding indexes the table, encoding searches it, so every byte survives
 * a round trip.
 */
#include "catalogue/CodePages.h"

#include <array>

namespace profile_platform {
namespace {

// 0x80-0x9F of Windows-1252; the rest of the code page is Latin-1, identical to U+0000-U+00FF.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

size_t DecodeCp1252(std::string_view bytes, char16_t* out) {
  for (const char ch : bytes) {
    // Where char is signed, 0xE9 would be negative and widen to the wrong code unit without this
    // cast.
    const auto b = static_cast<unsigned char>(ch);
    *out++ = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
  }
  return bytes.size();
}

std::string EncodeCp1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    // U+20AC sits at index 0 and becomes 0x80; U+0178 at index 31 becomes 0x9F. U+0080 is not in
    // the table and stays '?'.
    for (size_t k = 0; k < kHigh.size(); ++k) {
      if (kHigh[k] == c) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    // A surrogate pair is one character: one '?', as WideCharToMultiByte writes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    out += mapped;
  }
  return out;
}

}  // namespace profile_platform
