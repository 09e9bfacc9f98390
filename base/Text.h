#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// All product text is UTF-16 (std::u16string); these convert at the edges.
std::string ToUtf8(std::u16string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
// The same into a caller's buffer with room for text.size() code units (a character never takes
// more units than bytes); returns the number written.
size_t FromUtf8(std::string_view text, char16_t* out);
// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);
// File names on POSIX systems are bytes, usually but not always UTF-8. FromFileSystemName keeps
// every byte of an invalid sequence as a lone surrogate U+DC80..U+DCFF (one per byte), which no
// valid UTF-8 can produce; ToFileSystemName turns those back into the bytes, so a name read from a
// folder opens again exactly. Shown to people, such a code unit is written as an escape (\xE9).
std::u16string FromFileSystemName(std::string_view bytes);
std::string ToFileSystemName(std::u16string_view name);
// A byte a name kept that way, or -1 when `c` is no such code unit.
inline int EscapedNameByte(char16_t c) noexcept { return c >= 0xDC80 && c <= 0xDCFF ? c - 0xDC00 : -1; }
// ASCII-only case folding of one UTF-16 code unit.
inline char16_t ToUpperAscii(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
// The folding Windows uses for profile names and file names: each code unit upper-cased by
// itself, then compared code unit by code unit. Beyond ASCII these are the platform's own on
// Windows (CaseFoldingWin32.cpp), elsewhere the generated table (CaseFolding.cpp, UpperCaseTable.h).
char16_t ToUpperBeyondAscii(char16_t c) noexcept;
// ASCII is done in place: loops over every unit of a large catalogue make no call for it.
inline char16_t ToUpperOrdinal(char16_t c) noexcept { return c < 0x80 ? ToUpperAscii(c) : ToUpperBeyondAscii(c); }
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;
// Negative, 0 or positive as `a` sorts before, with or after `b`.
int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;
// The same comparison made here, one ToUpperOrdinal code unit at a time.
int CompareUpperCasedUnits(std::u16string_view a, std::u16string_view b) noexcept;
// printf-style "%d" of an int, as UTF-16.
std::u16string ToU16(long long value);
std::u16string ToU16Unsigned(unsigned long long value);
// The lowest `digits` hexadecimal digits of `value`, leading zeros included.
std::u16string ToU16Hex(unsigned long long value, size_t digits, bool upperCase = false);
