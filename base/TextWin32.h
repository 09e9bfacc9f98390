#pragma once
// Windows only: wchar_t is 16 bits there, so product text passes to the W functions unchanged.
#include <string>
#include <string_view>

inline std::wstring ToWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
