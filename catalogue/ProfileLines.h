#pragma once
// The lines of a profile file and what each one is, with the reading rules of
// GetPrivateProfileStringW (docs/platform.md says where Windows and wine differ and which we
// follow; ProfileLines.cpp lists the rules).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "catalogue/ProfileEncoding.h"

namespace profile {

// Blanks are ' ', '\t' and '\v': dropped around the names and values in the file.
inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v'; }
inline bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }
std::u16string_view TrimBlanks(std::u16string_view s);
// The profile functions strip only ' ' from the names they are given (wine strips more).
std::u16string_view StripSpaces(std::u16string_view s);
// A 64-bit hash (FNV-1a) that names equal without regard to case share, as reads compare them.
uint64_t CaseFoldedHash(std::u16string_view name);

// One line of the file in byte offsets: content is [begin, contentEnd), the line end (CR LF, LF,
// CR or nothing at the end of the file) is [contentEnd, next).
struct RawLine {
  size_t begin = 0;
  size_t contentEnd = 0;
  size_t next = 0;
};

// Cuts the bytes [begin, end), which start and end on line boundaries, into lines.
class LineScanner {
 public:
  LineScanner(std::span<const std::byte> bytes, ProfileEncoding e, size_t begin, size_t end)
      : bytes_(bytes), encoding_(e), unit_(UnitSize(e)), pos_(begin), end_(end) {}
  // All lines of a file.
  LineScanner(std::span<const std::byte> bytes, ProfileEncoding e)
      : LineScanner(bytes, e, TextOf(bytes, e).begin, TextOf(bytes, e).end) {}

  bool Next(RawLine& line);
  size_t End() const { return end_; }

 private:
  std::span<const std::byte> bytes_;
  ProfileEncoding encoding_;
  size_t unit_;
  size_t pos_;
  size_t end_;
};

enum class LineKind { Blank, Comment, Section, Entry };

// What one line's content is. `name` is the section name or the key, `value` the value as a read
// returns it; both are views into the line.
struct LineInfo {
  LineKind kind = LineKind::Blank;
  std::u16string_view name;
  std::u16string_view value;
  bool hasEquals = false;
};

// The content of a line ends at its first NUL, if any.
LineInfo ClassifyLine(std::u16string_view line);

// The line's first character that is not a blank, told from its bytes without decoding it (only
// ASCII is told apart: any other character gives a value that is not ASCII); 0 for a line that
// reads as blank (nothing but blanks, or a NUL after them).
char16_t FirstNonBlank(std::span<const std::byte> bytes, const RawLine& line, ProfileEncoding e);

// Whether the line is a comment (';' after blanks), told from its bytes without decoding it: a
// comment of any length costs nothing to pass over.
bool IsCommentLine(std::span<const std::byte> bytes, const RawLine& line, ProfileEncoding e);

// Every line of `bytes` (encoded as `e`) in file order, classified; the views live for the call
// only. One line is decoded at a time, so a walk over a large file keeps nothing of it.
void ForEachLine(std::span<const std::byte> bytes, ProfileEncoding e,
                 const std::function<void(const LineInfo&)>& visit);

}  // namespace profile
