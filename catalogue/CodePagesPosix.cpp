// ANSI text away from Windows: Windows-1252, the portable ANSI code page.
#include "catalogue/CodePages.h"

namespace profile_platform {

size_t DecodeAnsi(std::string_view bytes, char16_t* out) { return DecodeCp1252(bytes, out); }

std::string EncodeAnsi(std::u16string_view text) { return EncodeCp1252(text); }

}  // namespace profile_platform
