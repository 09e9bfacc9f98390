#pragma once
#include <string>
#include <string_view>

// All product text is UTF-16 (std::u16string); these convert at the edges.
std::string ToUtf8(std::u16string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
// ASCII-only case folding of one UTF-16 code unit, and the folded comparison Windows uses for
// profile names and file names: both sides upper-cased, then compared code unit by code unit.
char16_t ToUpperAscii(char16_t c) noexcept;
char16_t ToUpperOrdinal(char16_t c) noexcept;
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;
int CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;
// printf-style "%d" of an int, as UTF-16.
std::u16string ToU16(long long value);
std::u16string ToU16Unsigned(unsigned long long value);
