#include "catalogue/ProfileLines.h"

#include <algorithm>

#include "base/Hash.h"
#include "base/Text.h"
#include "catalogue/ProfileFile.h"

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

namespace profile {

std::u16string_view TrimBlanks(std::u16string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::u16string_view StripSpaces(std::u16string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.substr(b, e - b);
}

uint64_t CaseFoldedHash(std::u16string_view name) {
  Fnv1a64 hash;
  for (const char16_t c : name) hash.Add(ToUpperOrdinal(c));
  return hash.Value();
}

bool LineScanner::Next(RawLine& line) {
  if (pos_ >= end_) return false;
  line.begin = pos_;
  size_t i = pos_;
  if (unit_ == 1) {
    // The usual case: a byte at a time, no code unit to assemble.
    while (i < end_ && bytes_[i] != std::byte{'\n'} && bytes_[i] != std::byte{'\r'}) ++i;
  } else {
    while (i < end_ && !IsLineBreak(UnitAt(bytes_, i, encoding_))) i += unit_;
  }
  line.contentEnd = i;
  if (i < end_) {
    const bool cr = UnitAt(bytes_, i, encoding_) == u'\r';
    i += unit_;
    if (cr && i < end_ && UnitAt(bytes_, i, encoding_) == u'\n') i += unit_;
  }
  line.next = pos_ = i;
  return true;
}

LineInfo ClassifyLine(std::u16string_view line) {
  line = line.substr(0, line.find(u'\0'));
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

char16_t FirstNonBlank(std::span<const std::byte> bytes, const RawLine& line, ProfileEncoding e) {
  const size_t unit = UnitSize(e);
  for (size_t i = line.begin; i + unit <= line.contentEnd; i += unit) {
    const char16_t c = UnitAt(bytes, i, e);
    if (!IsBlank(c)) return c;
  }
  return 0;
}

bool IsCommentLine(std::span<const std::byte> bytes, const RawLine& line, ProfileEncoding e) {
  return FirstNonBlank(bytes, line, e) == u';';
}

void ForEachLine(std::span<const std::byte> bytes, ProfileEncoding e,
                 const std::function<void(const LineInfo&)>& visit) {
  LineScanner scanner(bytes, e);
  RawLine line;
  std::u16string text;
  while (scanner.Next(line)) {
    const char16_t first = FirstNonBlank(bytes, line, e);
    if (first == 0 || first == u';') {
      visit(LineInfo{first == 0 ? LineKind::Blank : LineKind::Comment, {}, {}, false});
      continue;
    }
    text.clear();
    AppendDecoded(bytes.subspan(line.begin, line.contentEnd - line.begin), e, text);
    visit(ClassifyLine(text));
  }
}

}  // namespace profile
