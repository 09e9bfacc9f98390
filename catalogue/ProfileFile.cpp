#include "catalogue/ProfileFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "base/PlatformError.h"
#include "base/Text.h"
#include "catalogue/ProfilePlatform.h"

// The reading rules are those of GetPrivateProfileStringW on Windows (docs/platform.md), with the
// product's decisions where Windows and wine differ:
//  - A line is cut at CR LF, LF or CR. Its content is what comes before the line end, or before
//    the first NUL character when there is one: a NUL ends the line's content and the rest of
//    that line is ignored (a C caller of the profile API never sees past a NUL either).
//  - Blanks are ' ', '\t' and '\v'. Blanks at the start of a line are skipped; then '[' opens a
//    section header whose name runs to the first ']' (or to the end of the line when there is
//    none), blanks inside the brackets removed; whatever follows the ']' is ignored.
//  - A line whose first non-blank character is ';' is a comment; '#' is not special.
//  - Any other non-blank line is an entry: the key is the text before the first '=', the value
//    the text after it, blanks around both removed; a value that starts and ends with the same
//    quote character (' or ") and has at least two characters loses that pair once; values are
//    cut to 2047 characters. A line without '=' is an entry without a value: it reads as missing
//    (and, being the first of its name, hides a later line with the same key).
//  - Entries before the first section header belong to no section and can never be read.
//  - Names are compared without regard to case (ordinal, upper-cased); of two sections with the
//    same name only the first is searched, of two keys in it only the first is read.

namespace {

using Encoding = ProfileEncoding;

constexpr size_t kNpos = std::numeric_limits<size_t>::max();

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v'; }

std::u16string_view TrimBlanks(std::u16string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The profile functions strip only ' ' from the names they are given (wine strips more).
std::u16string_view StripSpaces(std::u16string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.substr(b, e - b);
}

// ---- Encoding ------------------------------------------------------------------------------

uint8_t Byte(std::span<const std::byte> bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Sets `nonAscii` when a
// byte of 0x80 or more occurs.
bool IsValidUtf8(std::span<const std::byte> bytes, bool& nonAscii) {
  nonAscii = false;
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b0 = Byte(bytes, i);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    nonAscii = true;
    size_t extra = 0;
    uint32_t min = 0;
    uint32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, c = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, c = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, c = b0 & 0x07u;
    } else {
      return false;
    }
    if (extra >= n - i) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const uint8_t b = Byte(bytes, i + k);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

size_t BomSize(Encoding e) {
  switch (e) {
    case Encoding::Utf8Bom: return 3;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: return 2;
    default: return 0;
  }
}

size_t UnitSize(Encoding e) { return (e == Encoding::Utf16LE || e == Encoding::Utf16BE) ? 2 : 1; }

// Writes the UTF-16 of a UTF-8 byte run to `out` and returns the number of code units: never more
// than bytes (a 4-byte sequence gives 2 units); an invalid sequence gives one U+FFFD per byte.
size_t DecodeUtf8(std::span<const std::byte> bytes, char16_t* out) {
  char16_t* const first = out;
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b0 = Byte(bytes, i);
    if (b0 < 0x80) {
      *out++ = static_cast<char16_t>(b0);
      ++i;
      continue;
    }
    size_t extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : 0;
    uint32_t c = extra == 1 ? (b0 & 0x1Fu) : extra == 2 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    bool valid = extra > 0 && extra < n - i;
    for (size_t k = 1; valid && k <= extra; ++k) {
      const uint8_t b = Byte(bytes, i + k);
      if ((b & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (valid && ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
                  (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) {
      valid = false;
    }
    if (!valid) {
      *out++ = u'\xFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
    i += extra + 1;
  }
  return static_cast<size_t>(out - first);
}

// Writes the text of `bytes` (a whole number of code units, no byte-order mark) to `out`, which
// has room for bytes.size() / UnitSize(enc) code units, and returns the number written.
size_t DecodeInto(std::span<const std::byte> bytes, Encoding enc, char16_t* out) {
  if (enc == Encoding::Utf16LE || enc == Encoding::Utf16BE) {
    const size_t units = bytes.size() / 2;
    const bool le = enc == Encoding::Utf16LE;
    for (size_t u = 0; u < units; ++u) {
      const auto lo = static_cast<uint16_t>(Byte(bytes, 2 * u + (le ? 0 : 1)));
      const auto hi = static_cast<uint16_t>(Byte(bytes, 2 * u + (le ? 1 : 0)));
      out[u] = static_cast<char16_t>(lo | (hi << 8));
    }
    return units;
  }
  // ASCII reads the same in every 8-bit encoding: widen it directly, the usual case.
  size_t ascii = 0;
  while (ascii < bytes.size() && Byte(bytes, ascii) < 0x80) {
    out[ascii] = static_cast<char16_t>(Byte(bytes, ascii));
    ++ascii;
  }
  if (ascii == bytes.size()) return ascii;
  const auto rest = bytes.subspan(ascii);
  if (enc == Encoding::Ansi) {
    return ascii + profile_platform::DecodeAnsi(
                       std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), out + ascii);
  }
  return ascii + DecodeUtf8(rest, out + ascii);
}

// The same, appended to a string.
void AppendDecoded(std::span<const std::byte> bytes, Encoding enc, std::u16string& out) {
  const size_t start = out.size();
  out.resize(start + bytes.size() / UnitSize(enc));
  out.resize(start + DecodeInto(bytes, enc, out.data() + start));
}

void AppendEncoded(std::u16string_view text, Encoding enc, std::vector<std::byte>& out) {
  switch (enc) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
      for (const char16_t c : text) {
        const auto lo = static_cast<std::byte>(c & 0xFF);
        const auto hi = static_cast<std::byte>(c >> 8);
        if (enc == Encoding::Utf16LE) {
          out.push_back(lo), out.push_back(hi);
        } else {
          out.push_back(hi), out.push_back(lo);
        }
      }
      return;
    case Encoding::Utf8:
    case Encoding::Utf8Bom: {
      const std::string s = ToUtf8(text);
      for (const char ch : s) out.push_back(static_cast<std::byte>(ch));
      return;
    }
    case Encoding::Ansi: {
      const std::string s = profile_platform::EncodeAnsi(text);
      for (const char ch : s) out.push_back(static_cast<std::byte>(ch));
      return;
    }
  }
}

// ---- Lines ---------------------------------------------------------------------------------

// One line of the file in byte offsets: content is [begin, contentEnd), the line end (CR LF, LF,
// CR or nothing at the end of the file) is [contentEnd, next).
struct RawLine {
  size_t begin = 0;
  size_t contentEnd = 0;
  size_t next = 0;
};

class LineScanner {
 public:
  LineScanner(std::span<const std::byte> bytes, Encoding enc)
      : bytes_(bytes), unit_(UnitSize(enc)), be_(enc == Encoding::Utf16BE) {
    pos_ = std::min(BomSize(enc), bytes_.size());
    // A stray last byte of a UTF-16 file is not a code unit: it is not part of any line.
    end_ = pos_ + (bytes_.size() - pos_) / unit_ * unit_;
  }
  // The lines of [begin, end), which start and end on line boundaries.
  LineScanner(std::span<const std::byte> bytes, Encoding enc, size_t begin, size_t end)
      : bytes_(bytes), unit_(UnitSize(enc)), be_(enc == Encoding::Utf16BE), pos_(begin), end_(end) {}

  bool Next(RawLine& line) {
    if (pos_ >= end_) return false;
    line.begin = pos_;
    size_t i = pos_;
    if (unit_ == 1) {
      while (i < end_) {
        const uint8_t b = Byte(bytes_, i);
        if (b == '\n' || b == '\r') break;
        ++i;
      }
    } else {
      while (i < end_ && !IsBreak(Unit(i))) i += 2;
    }
    line.contentEnd = i;
    if (i < end_) {
      const bool cr = unit_ == 1 ? Byte(bytes_, i) == '\r' : Unit(i) == u'\r';
      i += unit_;
      if (cr && i < end_ && (unit_ == 1 ? Byte(bytes_, i) == '\n' : Unit(i) == u'\n')) i += unit_;
    }
    line.next = pos_ = i;
    return true;
  }

  size_t End() const { return end_; }

 private:
  static bool IsBreak(char16_t c) { return c == u'\n' || c == u'\r'; }
  char16_t Unit(size_t i) const {
    const auto a = static_cast<uint16_t>(Byte(bytes_, i));
    const auto b = static_cast<uint16_t>(Byte(bytes_, i + 1));
    return static_cast<char16_t>(be_ ? (a << 8) | b : a | (b << 8));
  }

  std::span<const std::byte> bytes_;
  size_t unit_;
  bool be_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

std::u16string_view CutAtNul(std::u16string_view s) {
  const size_t nul = s.find(u'\0');
  return nul == std::u16string_view::npos ? s : s.substr(0, nul);
}

enum class LineKind { Blank, Comment, Section, Entry };

// What one line's content (already cut at a NUL) is. `name` is the section name or the key,
// `value` the value as a read returns it; both are views into the line.
struct LineInfo {
  LineKind kind = LineKind::Blank;
  std::u16string_view name;
  std::u16string_view value;
  bool hasEquals = false;
};

LineInfo ClassifyLine(std::u16string_view line) {
  LineInfo info;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return info;
  const auto rest = line.substr(i);
  if (rest[0] == u'[') {
    info.kind = LineKind::Section;
    const size_t close = rest.find(u']', 1);
    info.name = TrimBlanks(rest.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
    return info;
  }
  if (rest[0] == u';') {
    info.kind = LineKind::Comment;
    return info;
  }
  info.kind = LineKind::Entry;
  const size_t eq = rest.find(u'=');
  if (eq == std::u16string_view::npos) {
    info.name = TrimBlanks(rest);
    return info;
  }
  info.hasEquals = true;
  info.name = TrimBlanks(rest.substr(0, eq));
  auto value = TrimBlanks(rest.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  info.value = value.substr(0, std::min(value.size(), kProfileMaxValue));
  return info;
}

}  // namespace

// ---- Parsing -------------------------------------------------------------------------------

namespace {

// Upper-casing for the name hashes: ASCII inline, the rest as the comparison does it.
inline char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return ToUpperOrdinal(c);
}

// A hash that names equal without regard to case share: reads compare hashes and lengths first.
uint32_t NameHash(std::u16string_view name) {
  uint32_t h = 2166136261u;
  for (const char16_t c : name) h = (h ^ FoldCase(c)) * 16777619u;
  return h;
}

// A small Bloom filter of the keys of a section: two of 256 bits per key.
void SetKeyBits(uint64_t (&bits)[4], uint32_t hash) {
  bits[(hash >> 6) & 3] |= uint64_t{1} << (hash & 63);
  bits[(hash >> 14) & 3] |= uint64_t{1} << ((hash >> 8) & 63);
}

bool HasKeyBits(const uint64_t (&bits)[4], uint32_t hash) {
  return (bits[(hash >> 6) & 3] >> (hash & 63) & 1) != 0 && (bits[(hash >> 14) & 3] >> ((hash >> 8) & 63) & 1) != 0;
}

bool IsBlankUnit(uint16_t c) { return c == ' ' || c == '\t' || c == '\v'; }
bool IsBreakUnit(uint16_t c) { return c == '\n' || c == '\r'; }

// The code unit at byte offset `i` (a byte in the 8-bit encodings).
uint16_t UnitAt(std::span<const std::byte> bytes, size_t i, Encoding enc) {
  if (enc == Encoding::Utf16LE) return static_cast<uint16_t>(Byte(bytes, i) | (Byte(bytes, i + 1) << 8));
  if (enc == Encoding::Utf16BE) return static_cast<uint16_t>((Byte(bytes, i) << 8) | Byte(bytes, i + 1));
  return Byte(bytes, i);
}

}  // namespace

namespace {

// The first byte `c` in [from, to), or `to`: a machine word at a time (the C library's memchr of
// the Windows build goes byte by byte).
size_t FindByte(const std::byte* data, size_t from, size_t to, uint8_t c) {
  constexpr size_t kWord = sizeof(uintptr_t);
  constexpr uintptr_t kOnes = ~uintptr_t{0} / 0xFF;  // 0x0101...
  const uintptr_t pattern = kOnes * c;
  size_t i = from;
  for (; i + kWord <= to; i += kWord) {
    uintptr_t word;
    std::memcpy(&word, data + i, kWord);
    const uintptr_t x = word ^ pattern;
    if (((x - kOnes) & ~x & (kOnes << 7)) != 0) break;  // a zero byte in x: `c` in this word
  }
  for (; i < to; ++i) {
    if (static_cast<uint8_t>(data[i]) == c) return i;
  }
  return to;
}

}  // namespace

// A section header is a line whose first character that is not a blank is '['. Rather than
// cutting the file into lines, the search looks for '[' characters and keeps those that only
// blanks separate from the start of their line. This finds exactly the header lines: a NUL, a
// lead byte of a double-byte code page or any other character before the '[' makes it part of
// another line's content; CR and LF never occur inside a character of a Windows ANSI code page
// or of UTF-8.
bool ProfileFile::FindNextSection() const {
  const std::span<const std::byte> bytes(bytes_);
  const size_t unit = UnitSize(encoding_);
  while (scanned_ < dataEnd_) {
    size_t bracket = dataEnd_;
    if (unit == 1) {
      bracket = FindByte(bytes_.data(), scanned_, dataEnd_, '[');
    } else {
      for (size_t i = scanned_; i < dataEnd_; i += 2) {
        if (UnitAt(bytes, i, encoding_) == '[') {
          bracket = i;
          break;
        }
      }
    }
    if (bracket == dataEnd_) break;
    size_t lineStart = bracket;
    while (lineStart > dataStart_ && IsBlankUnit(UnitAt(bytes, lineStart - unit, encoding_))) lineStart -= unit;
    scanned_ = bracket + unit;
    if (lineStart > dataStart_ && !IsBreakUnit(UnitAt(bytes, lineStart - unit, encoding_))) continue;

    LineScanner scanner(bytes, encoding_, lineStart, dataEnd_);
    RawLine line;
    scanner.Next(line);
    scanned_ = line.next;
    if (!sections_.empty()) sections_.back().end = lineStart;

    const std::u16string_view content = DecodeLine(line.begin, line.contentEnd);
    const LineInfo info = ClassifyLine(CutAtNul(content));
    SectionRecord& section = sections_.emplace_back();
    section.name = {info.name.empty() ? nullptr : info.name.data(), static_cast<uint32_t>(info.name.size())};
    section.hash = NameHash(info.name);
    section.next = line.next;
    section.end = dataEnd_;
    // Of the header only the name is kept.
    Release(info.name.empty() ? content.data() : info.name.data() + info.name.size());
    return true;
  }
  scanned_ = dataEnd_;
  return false;
}

ProfileFile::SectionRecord* ProfileFile::FindSection(std::u16string_view name) const {
  const uint32_t hash = NameHash(name);
  auto matches = [&](const SectionRecord& s) {
    return s.hash == hash && s.name.length == name.size() && EqualsIgnoreCase(s.name.View(), name);
  };
  // Reads come in runs on one section: the section found last is tried first.
  if (lastSection_ < sections_.size() && matches(sections_[lastSection_])) return &sections_[lastSection_];
  // The sections found so far are the first ones of the file, so the first match among them is
  // the first of the file; otherwise the search for headers goes on.
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (matches(sections_[i])) {
      lastSection_ = i;
      return &sections_[i];
    }
  }
  while (FindNextSection()) {
    if (matches(sections_.back())) {
      lastSection_ = sections_.size() - 1;
      return &sections_.back();
    }
  }
  return nullptr;
}

void ProfileFile::SettleEncoding() const {
  if (encodingSettled_) return;
  encoding_ = DetectProfileEncoding(bytes_);
  encodingSettled_ = true;
}

ProfileEncoding ProfileFile::Encoding() const {
  SettleEncoding();
  return encoding_;
}

std::u16string_view ProfileFile::DecodeLine(size_t begin, size_t end) const {
  // Enough for most catalogues in one chunk; a longer line gets a chunk of its own size.
  constexpr size_t kChunkUnits = 8192;
  const size_t room = (end - begin) / UnitSize(encoding_);
  if (chunks_.empty() || chunkSize_ - chunkUsed_ < room) {
    chunkSize_ = std::max(kChunkUnits, room);
    chunks_.push_back(std::unique_ptr<char16_t[]>(new char16_t[chunkSize_]));
    chunkUsed_ = 0;
  }
  char16_t* out = chunks_.back().get() + chunkUsed_;
  const auto line = std::span<const std::byte>(bytes_).subspan(begin, end - begin);
  size_t n = 0;
  if (!encodingSettled_) {
    // ASCII reads the same in UTF-8 and ANSI: the question waits for the first other character.
    while (n < line.size() && Byte(line, n) < 0x80) {
      out[n] = static_cast<char16_t>(Byte(line, n));
      ++n;
    }
    if (n < line.size()) SettleEncoding();
  }
  if (n < line.size()) n += DecodeInto(line.subspan(n), encoding_, out + n);
  chunkUsed_ += n;
  return {out, n};
}

void ProfileFile::Release(const char16_t* from) const {
  chunkUsed_ = static_cast<size_t>(from - chunks_.back().get());
}

const ProfileFile::EntryRecord* ProfileFile::ParseNextLine(SectionRecord& s) const {
  LineScanner scanner(bytes_, encoding_, s.next, s.end);
  RawLine line;
  if (!scanner.Next(line)) {
    s.next = s.end;
    return nullptr;
  }
  s.next = line.next;
  const std::u16string_view content = DecodeLine(line.begin, line.contentEnd);
  const LineInfo info = ClassifyLine(CutAtNul(content));
  if (info.kind != LineKind::Entry) {
    Release(content.data());  // blank lines and comments are not kept
    return nullptr;
  }
  EntryRecord e;
  e.key = {info.name.data(), static_cast<uint32_t>(info.name.size())};
  e.keyHash = NameHash(info.name);
  e.value = {info.value.empty() ? nullptr : info.value.data(), static_cast<uint32_t>(info.value.size())};
  e.hasEquals = info.hasEquals;
  EntryRecord* added = &entries_.emplace_back(e);
  SetKeyBits(s.keyBits, e.keyHash);
  if (s.last != nullptr) {
    s.last->next = added;
  } else {
    s.first = added;
  }
  s.last = added;
  return added;
}

const ProfileFile::EntryRecord* ProfileFile::FindEntry(SectionRecord& s, std::u16string_view key) const {
  // The lines of the last section found so far end where the next header starts.
  if (&s == &sections_.back() && scanned_ < dataEnd_) FindNextSection();
  const uint32_t hash = NameHash(key);
  auto matches = [&](const EntryRecord& e) {
    return e.keyHash == hash && e.key.length == key.size() && EqualsIgnoreCase(e.key.View(), key);
  };
  if (HasKeyBits(s.keyBits, hash)) {
    for (const EntryRecord* e = s.first; e != nullptr; e = e->next) {
      if (matches(*e)) return e;
    }
  }
  // Parse on only as far as the key: the first line of that name is the one read.
  while (s.next < s.end) {
    const EntryRecord* e = ParseNextLine(s);
    if (e != nullptr && matches(*e)) return e;
  }
  return nullptr;
}

ProfileEncoding DetectProfileEncoding(std::span<const std::byte> bytes) {
  const size_t n = bytes.size();
  if (n >= 2 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xFE) return Encoding::Utf16LE;
  if (n >= 2 && Byte(bytes, 0) == 0xFE && Byte(bytes, 1) == 0xFF) return Encoding::Utf16BE;
  if (n >= 3 && Byte(bytes, 0) == 0xEF && Byte(bytes, 1) == 0xBB && Byte(bytes, 2) == 0xBF) return Encoding::Utf8Bom;
  // Pure ASCII, the usual case, is found by one pass over eight bytes at a time.
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    any |= word;
  }
  for (; i < n; ++i) any |= Byte(bytes, i);
  if ((any & 0x8080808080808080ull) == 0) return Encoding::Ansi;
  bool nonAscii = false;
  return IsValidUtf8(bytes, nonAscii) && nonAscii ? Encoding::Utf8 : Encoding::Ansi;
}

ProfileFile& ProfileFile::operator=(ProfileFile&& other) noexcept {
  if (this == &other) return *this;
  bytes_ = std::move(other.bytes_);
  dataStart_ = std::exchange(other.dataStart_, 0);
  dataEnd_ = std::exchange(other.dataEnd_, 0);
  encoding_ = std::exchange(other.encoding_, Encoding::Ansi);
  encodingSettled_ = std::exchange(other.encodingSettled_, true);
  chunks_ = std::move(other.chunks_);
  chunkSize_ = std::exchange(other.chunkSize_, 0);
  chunkUsed_ = std::exchange(other.chunkUsed_, 0);
  sections_.swap(other.sections_);  // records keep their addresses; `other` gets ours, then none
  other.sections_.clear();
  entries_.swap(other.entries_);
  other.entries_.clear();
  scanned_ = std::exchange(other.scanned_, 0);
  lastSection_ = std::exchange(other.lastSection_, SIZE_MAX);
  other.bytes_.clear();
  other.chunks_.clear();
  return *this;
}

ProfileFile ProfileFile::Parse(std::span<const std::byte> bytes) {
  return Parse(std::vector<std::byte>(bytes.begin(), bytes.end()));
}

ProfileFile ProfileFile::Parse(std::vector<std::byte>&& bytes) {
  ProfileFile p;
  p.bytes_ = std::move(bytes);
  if (p.bytes_.size() > std::numeric_limits<uint32_t>::max()) throw PlatformError(u"The profile is too large");
  const std::span<const std::byte> b(p.bytes_);
  const size_t n = b.size();
  if (n >= 2 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xFE) {
    p.encoding_ = Encoding::Utf16LE;
  } else if (n >= 2 && Byte(b, 0) == 0xFE && Byte(b, 1) == 0xFF) {
    p.encoding_ = Encoding::Utf16BE;
  } else if (n >= 3 && Byte(b, 0) == 0xEF && Byte(b, 1) == 0xBB && Byte(b, 2) == 0xBF) {
    p.encoding_ = Encoding::Utf8Bom;
  } else {
    p.encoding_ = Encoding::Ansi;  // or Utf8: settled when it matters
    p.encodingSettled_ = false;
  }
  const size_t unit = UnitSize(p.encoding_);
  p.dataStart_ = std::min(BomSize(p.encoding_), n);
  p.dataEnd_ = p.dataStart_ + (n - p.dataStart_) / unit * unit;
  p.scanned_ = p.dataStart_;
  return p;
}

ProfileFile ProfileFile::ParseText(std::u16string_view text) {
  std::vector<std::byte> bytes;
  bytes.reserve(2 + 2 * text.size());
  bytes.push_back(std::byte{0xFF});
  bytes.push_back(std::byte{0xFE});
  for (const char16_t c : text) {
    bytes.push_back(static_cast<std::byte>(c & 0xFF));
    bytes.push_back(static_cast<std::byte>(c >> 8));
  }
  return Parse(std::move(bytes));
}

std::u16string_view ProfileFile::ReadView(std::u16string_view section, std::u16string_view key) const {
  SectionRecord* s = FindSection(StripSpaces(section));
  if (s == nullptr) return {};
  const EntryRecord* e = FindEntry(*s, StripSpaces(key));
  return e != nullptr && e->hasEquals ? e->value.View() : std::u16string_view();
}

std::u16string ProfileFile::ReadString(std::u16string_view section, std::u16string_view key) const {
  return std::u16string(ReadView(section, key));
}

std::vector<ProfileSection> ProfileFile::Sections() const {
  std::vector<ProfileSection> out;
  while (FindNextSection()) {
  }
  out.reserve(sections_.size());
  for (SectionRecord& s : sections_) {
    while (s.next < s.end) ParseNextLine(s);
    ProfileSection section;
    section.name = std::u16string(s.name.View());
    for (const EntryRecord* e = s.first; e != nullptr; e = e->next) {
      section.entries.push_back({std::u16string(e->key.View()), std::u16string(e->value.View()), e->hasEquals});
    }
    out.push_back(std::move(section));
  }
  return out;
}

ProfileFile LoadProfile(const std::u16string& path) {
  auto bytes = profile_platform::ReadWholeFile(path);
  if (!bytes) return ProfileFile{};
  return ProfileFile::Parse(std::move(*bytes));
}

bool ProfileFileExists(const std::u16string& path) { return profile_platform::IsExistingFile(path); }

// ---- Writing -------------------------------------------------------------------------------

// WritePrivateProfileStringW's rules, applied to the bytes so that nothing but the one line
// written (or the lines added) changes:
//  - The section is the first header whose name matches (as for reads); the key is the first
//    entry of that section whose key matches, a line without '=' included.
//  - A matching key line is replaced whole by key=value, the key spelled as that line spells it;
//    its line end stays.
//  - A new key goes on a new line after the last entry of the section (comments and blank lines
//    after it stay after it), or right after the header when the section has no entry.
//  - A new section goes at the end of the file as "[section]" and "key=value".
//  - New lines end as the file's first line does (CR LF, LF or CR; CR LF in a file without one),
//    so that a file keeps one kind of line end; a last line without a line end gets one before
//    anything is added.
//  - Text is encoded as the file is: UTF-16LE/BE and UTF-8 with their marks, UTF-8 without a mark
//    when the file is UTF-8 with non-ASCII text, otherwise ANSI (characters the code page lacks
//    become '?', as with the real function). A missing or empty file becomes ANSI.
std::vector<std::byte> UpdateProfileBytes(std::span<const std::byte> bytes, std::u16string_view section,
                                          std::u16string_view key, std::u16string_view value) {
  section = StripSpaces(section);
  key = StripSpaces(key);
  const Encoding enc = DetectProfileEncoding(bytes);
  LineScanner scanner(bytes, enc);

  bool inTarget = false;
  bool sectionFound = false;
  size_t insertAt = kNpos;
  bool insertNeedsBreak = false;
  std::u16string_view lineEnd;
  std::u16string scratch;
  RawLine line;
  while (scanner.Next(line)) {
    if (lineEnd.empty() && line.next > line.contentEnd) {
      const bool cr = UnitAt(bytes, line.contentEnd, enc) == '\r';
      lineEnd = !cr ? u"\n" : line.next - line.contentEnd > UnitSize(enc) ? u"\r\n" : u"\r";
    }
    scratch.clear();
    AppendDecoded(bytes.subspan(line.begin, line.contentEnd - line.begin), enc, scratch);
    const LineInfo info = ClassifyLine(CutAtNul(scratch));
    if (info.kind == LineKind::Section) {
      if (inTarget) break;  // the first section of that name has ended: later ones are never used
      if (EqualsIgnoreCase(info.name, section)) {
        inTarget = sectionFound = true;
        insertAt = line.next;
        insertNeedsBreak = line.next == line.contentEnd;
      }
      continue;
    }
    if (!inTarget || info.kind != LineKind::Entry) continue;
    if (EqualsIgnoreCase(info.name, key)) {
      std::u16string text(info.name);
      text += u'=';
      text += value;
      std::vector<std::byte> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(line.begin));
      AppendEncoded(text, enc, out);
      out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(line.contentEnd), bytes.end());
      return out;
    }
    insertAt = line.next;
    insertNeedsBreak = line.next == line.contentEnd;
  }

  if (lineEnd.empty()) lineEnd = u"\r\n";
  std::u16string added;
  if (!sectionFound) {
    // After the last line of the file, before a stray last byte of a UTF-16 file.
    insertAt = scanner.End();
    bool lastLineOpen = false;
    if (insertAt > BomSize(enc)) {
      // The last code unit: in UTF-16 its low byte comes first in LE, last in BE; CR and LF have
      // a zero high byte.
      const size_t unit = UnitSize(enc);
      const uint8_t low = Byte(bytes, enc == Encoding::Utf16BE ? insertAt - 1 : insertAt - unit);
      const uint8_t high = unit == 1 ? 0 : Byte(bytes, enc == Encoding::Utf16BE ? insertAt - 2 : insertAt - 1);
      lastLineOpen = high != 0 || (low != '\n' && low != '\r');
    }
    insertNeedsBreak = lastLineOpen;
  }
  if (insertNeedsBreak) added += lineEnd;
  if (!sectionFound) {
    added += u'[';
    added += section;
    added += u']';
    added += lineEnd;
  }
  added += key;
  added += u'=';
  added += value;
  added += lineEnd;

  std::vector<std::byte> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(insertAt));
  AppendEncoded(added, enc, out);
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(insertAt), bytes.end());
  return out;
}

namespace {

bool HasBreakOrNul(std::u16string_view text) { return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != text.npos; }
bool EdgeIsBlank(std::u16string_view text) { return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back())); }

// The reads a profile answers: for the first section of each name, the first entry of each key
// (nullopt for a line without '='); names folded as reads compare them.
using ReadMap = std::map<std::u16string, std::map<std::u16string, std::optional<std::u16string>>>;

std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = ToUpperOrdinal(c);
  return out;
}

ReadMap Reads(const ProfileFile& profile) {
  ReadMap reads;
  for (const ProfileSection& section : profile.Sections()) {
    auto [it, added] = reads.try_emplace(Folded(section.name));
    if (!added) continue;  // a later section of the same name is never read
    for (const ProfileEntry& e : section.entries) {
      it->second.try_emplace(Folded(e.key), e.hasEquals ? std::optional(e.value) : std::nullopt);
    }
  }
  return reads;
}

const char16_t* EncodingName(ProfileEncoding e) {
  switch (e) {
    case ProfileEncoding::Ansi: return u"ANSI";
    case ProfileEncoding::Utf8: return u"UTF-8";
    case ProfileEncoding::Utf8Bom: return u"UTF-8 with a byte-order mark";
    case ProfileEncoding::Utf16LE: return u"UTF-16LE";
    case ProfileEncoding::Utf16BE: return u"UTF-16BE";
  }
  return u"?";
}

}  // namespace

std::u16string RefusedProfileEntry(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  section = StripSpaces(section);
  key = StripSpaces(key);
  if (HasBreakOrNul(value)) return u"a value cannot hold a line break or a NUL character";
  if (HasBreakOrNul(section) || section.find(u']') != section.npos) {
    return u"a section name cannot hold ']', a line break or a NUL character";
  }
  if (HasBreakOrNul(key) || key.find(u'=') != key.npos) return u"a key cannot hold '=', a line break or a NUL character";
  if (!key.empty() && (key.front() == u'[' || key.front() == u';')) return u"a key cannot begin with '[' or ';'";
  // Reads remove tabs around names in the file but not around the names asked for: such a name
  // could never be read back.
  if (EdgeIsBlank(section) || EdgeIsBlank(key)) return u"a section name or key cannot begin or end with a tab";
  return {};
}

std::u16string CheckProfileUpdate(std::span<const std::byte> before, std::span<const std::byte> after,
                                  std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const ProfileFile old = ProfileFile::Parse(before);
  const ProfileFile updated = ProfileFile::Parse(after);
  // What a read of the value gives wherever it is stored without loss: blanks around it and one
  // pair of quotes go, as for every value.
  const std::u16string expected = ProfileFile::ParseText(u"[s]\n k=" + std::u16string(value)).ReadString(u"s", u"k");
  const bool readsBack = updated.ReadView(section, key) == expected;
  ReadMap reads = Reads(old);
  reads[Folded(StripSpaces(section))][Folded(StripSpaces(key))] = expected;
  if (readsBack && Reads(updated) == reads) return {};
  // Why, in the terms of the file. (A file without a byte-order mark that merely loses its last
  // character outside ASCII is found ANSI afterwards, but reads the same: no reason to refuse.)
  const ProfileEncoding oldEncoding = before.empty() ? ProfileEncoding::Ansi : old.Encoding();
  if (updated.Encoding() != oldEncoding) {
    return std::u16string(u"the file would be read as ") + EncodingName(updated.Encoding()) + u" instead of " +
           EncodingName(oldEncoding) + u", and its other entries would read differently";
  }
  if (!readsBack) {
    return std::u16string(u"the file's encoding (") + EncodingName(updated.Encoding()) + u") cannot hold the value";
  }
  return u"the write would change how another entry of the file reads";
}

void WriteProfileEntry(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                        std::u16string_view value) {
  if (const std::u16string why = RefusedProfileEntry(section, key, value); !why.empty()) {
    throw PlatformError(u"Unable to write to " + path + u": " + why);
  }
  std::optional<std::vector<std::byte>> current;
  try {
    current = profile_platform::ReadWholeFile(path);
  } catch (const PlatformError&) {
    throw PlatformError(u"Unable to write to " + path);
  }
  const std::span<const std::byte> before = current ? std::span<const std::byte>(*current) : std::span<const std::byte>();
  const std::vector<std::byte> updated = UpdateProfileBytes(before, section, key, value);
  if (const std::u16string why = CheckProfileUpdate(before, updated, section, key, value); !why.empty()) {
    throw PlatformError(u"Unable to write to " + path + u": " + why + u"; nothing was written");
  }
  profile_platform::ReplaceFileContents(path, updated);
}
