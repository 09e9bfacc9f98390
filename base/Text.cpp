/*
 * Converts text between UTF-16 and UTF-8, compares it without regard to case and writes numbers as
 * text. One encoder and one decoder serve both ordinary text and file names; a flag decides
 * whether what cannot be converted turns into U+FFFD or is carried as escaped bytes. Decoding and
 * validation share one sequence check, so they agree on what is valid.
 */
#include "base/Text.h"

#include <algorithm>

#include "base/PlatformError.h"

// what() gives the UTF-8 form, Message() the UTF-16 text unchanged.
PlatformError::PlatformError(const std::u16string& message) : std::runtime_error(ToUtf8(message)), message_(message) {}

namespace {

// `escapedBytes`: lone surrogates U+DC80..U+DCFF become the byte they stand for.
std::string EncodeUtf8(std::u16string_view text, bool escapedBytes) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // ASCII, most of every name and string, goes over a run at a time.
    size_t ascii = i;
    while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
    if (ascii > i) {
      const size_t at = out.size();
      out.resize(at + (ascii - i));
      std::transform(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(ascii),
                     out.begin() + static_cast<std::ptrdiff_t>(at), [](char16_t c) { return static_cast<char>(c); });
      i = ascii;
      // The run may have reached the end, and text[i] below needs a unit to read.
      if (i == text.size()) break;
    }
    char32_t c = text[i];
    // A high surrogate followed by a low one is taken as a pair before the escape test, so that
    // low half is never written as a byte. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (escapedBytes && EscapedNameByte(text[i]) >= 0) {
      out += static_cast<char>(EscapedNameByte(text[i]));
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate cannot be written as UTF-8
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The character that starts at text[i] and its length in bytes, or 0 when no valid sequence
// starts there: overlong forms, surrogates and values past U+10FFFF are invalid.
size_t NextCharacter(std::string_view text, size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  // A continuation byte (80..BF) or a lead from F8 up gives 0 and is refused. The next test keeps
  // the loop's reads inside the text.
  const size_t extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : 0;
  if (extra == 0 || extra >= text.size() - i) return 0;
  c = extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // The least value that needs each length, by number of extra bytes: C0 AF decodes to 0x2F, under
  // 0x80, and is refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return extra + 1;
}

// `escapeBytes`: each byte of an invalid sequence becomes U+DC00 + byte instead of U+FFFD.
size_t DecodeUtf8(std::string_view text, char16_t* out, bool escapeBytes) {
  char16_t* const first = out;
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {  // ASCII, most of every name
      *out++ = static_cast<char16_t>(text[i++]);
      continue;
    }
    char32_t c = 0;
    const size_t length = NextCharacter(text, i, c);
    if (length == 0) {
      const auto b0 = static_cast<unsigned char>(text[i]);
      *out++ = escapeBytes ? static_cast<char16_t>(0xDC00 + b0) : u'\xFFFD';
      // Only one byte is passed over, so decoding resumes at the very next one, and a broken
      // sequence gives one unit per byte. Here b0 is at least 0x80, so an escaped E9 becomes
      // U+DCE9, within the range EscapedNameByte accepts.
      ++i;
      continue;
    }
    // Splits the character into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and
    // DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
    i += length;
  }
  return static_cast<size_t>(out - first);
}

std::u16string DecodeUtf8(std::string_view text, bool escapeBytes) {
  // One unit per byte is the most that can be needed: four bytes give at most two units in a valid
  // sequence, four in an invalid one. The second resize cuts off the rest.
  std::u16string out(text.size(), u'\0');
  out.resize(DecodeUtf8(text, out.data(), escapeBytes));
  return out;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) { return EncodeUtf8(text, false); }
std::u16string FromUtf8(std::string_view text) { return DecodeUtf8(text, false); }
size_t FromUtf8(std::string_view text, char16_t* out) { return DecodeUtf8(text, out, false); }

bool IsValidUtf8(std::string_view text) {
  char32_t c = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = NextCharacter(text, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}
std::string ToFileSystemName(std::u16string_view name) { return EncodeUtf8(name, true); }
std::u16string FromFileSystemName(std::string_view bytes) { return DecodeUtf8(bytes, true); }

int CompareUpperCasedUnits(std::u16string_view a, std::u16string_view b) noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = ToUpperOrdinal(a[i]);
    const char16_t y = ToUpperOrdinal(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With the common part equal, the shorter text sorts first: "ab" before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
  // Folding maps one unit to one unit, so texts of different lengths cannot be equal and the
  // comparison is spared.
  return a.size() == b.size() && CompareOrdinalIgnoreCase(a, b) == 0;
}

std::u16string ToU16(long long value) {
  const std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

std::u16string ToU16Unsigned(unsigned long long value) {
  const std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

std::u16string ToU16Hex(unsigned long long value, size_t digits, bool upperCase) {
  const char16_t* hex = upperCase ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string text(digits, u'0');
  // Fills from the right, four bits a step: 0x1A with 4 digits gives "001a", with 1 digit "a", as
  // higher digits are dropped.
  for (size_t i = digits; i-- > 0; value >>= 4) text[i] = hex[value & 0xF];
  return text;
}
