#include "tools/panelcheck/Utf16WithoutBom.h"

#include <array>

#include "catalogue/ProfileEncoding.h"

std::u16string Utf16WithoutBom(std::span<const std::byte> bytes) {
  if (profile::ByteOrderMark(bytes) || bytes.size() < 4) return {};
  std::array<size_t, 2> zeros{};  // at even and at odd offsets
  for (size_t i = 0; i < bytes.size(); ++i) zeros[i % 2] += bytes[i] == std::byte{0} ? 1 : 0;
  const size_t units = bytes.size() / 2;
  // Letters outside ASCII fill both bytes of their unit; the other byte of a unit is zero almost
  // never (U+0100, U+0200...).
  const auto looks = [&](size_t high, size_t low) { return 4 * zeros[high] >= 3 * units && 8 * zeros[low] < units; };
  const char16_t* order = nullptr;
  if (looks(1, 0)) order = u"little-endian";
  if (looks(0, 1)) order = u"big-endian";
  if (order == nullptr) return {};
  return u"The catalogue is saved as UTF-16 (" + std::u16string(order) +
         u") without a byte-order mark: the launcher reads it as one-byte text, in which every line ends at its "
         u"first zero byte, so it finds no section and no key and offers no model. In the editor's \"Save as\", "
         u"choose UTF-8, or UTF-16 with a byte-order mark (BOM)";
}
