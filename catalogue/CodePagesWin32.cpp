// ANSI text with the system's ANSI code page.
#include <windows.h>

#include "catalogue/CodePages.h"

namespace profile_platform {

size_t DecodeAnsi(std::string_view bytes, char16_t* out) {
  if (bytes.empty()) return 0;
  // Every ANSI code page gives at most one UTF-16 code unit per byte, so `out` is large enough.
  const int length = static_cast<int>(bytes.size());
  const int got = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(out), length);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

std::string EncodeAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int inLength = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, wide, inLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<size_t>(length), '\0');
  const int got = WideCharToMultiByte(CP_ACP, 0, wide, inLength, out.data(), length, nullptr, nullptr);
  out.resize(static_cast<size_t>(got > 0 ? got : 0));
  return out;
}

}  // namespace profile_platform
