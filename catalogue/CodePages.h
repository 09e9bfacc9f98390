#pragma once
// The ANSI code pages of the profile reader and writer. CodePagesWin32.cpp converts with the
// system's ANSI code page, CodePagesPosix.cpp with Windows-1252 (Cp1252.cpp, in every build).
#include <cstddef>
#include <string>
#include <string_view>

namespace profile_platform {

// The system ANSI code page on Windows, Windows-1252 elsewhere. Writes the text of `bytes` to
// `out`, which has room for bytes.size() code units (no ANSI code page needs more), and returns
// the number written.
size_t DecodeAnsi(std::string_view bytes, char16_t* out);
// Characters the code page lacks become '?'.
std::string EncodeAnsi(std::u16string_view text);

// Windows-1252 in every build (the portable ANSI code page). The five bytes that 1252 leaves
// undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D, as MultiByteToWideChar does.
size_t DecodeCp1252(std::string_view bytes, char16_t* out);
std::string EncodeCp1252(std::u16string_view text);

}  // namespace profile_platform
