/*
 * Tests whether a file name, or the last name of a path, is one that Windows takes for a device.
 * The path test cuts out the last name and passes it to the name test, which strips it to its stem
 * and picks the candidates by length.
 */
#include "base/DeviceNames.h"

#include "base/Text.h"

namespace {

bool IsDeviceDigit(char16_t c) noexcept {
  return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

// Folds only `text`, so `upperName` must already be in upper case.
bool EqualsAscii(std::u16string_view text, std::u16string_view upperName) noexcept {
  if (text.size() != upperName.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ToUpperAscii(text[i]) != upperName[i]) return false;
  }
  return true;
}

}  // namespace

bool IsReservedDeviceName(std::u16string_view fileName) noexcept {
  // The device is named by what comes before the first dot, less the blanks Windows drops there.
  std::u16string_view stem = fileName.substr(0, fileName.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  if (stem.size() == 3) {
    return EqualsAscii(stem, u"CON") || EqualsAscii(stem, u"PRN") || EqualsAscii(stem, u"AUX") ||
           EqualsAscii(stem, u"NUL");
  }
  if (stem.size() == 4) {
    return (EqualsAscii(stem.substr(0, 3), u"COM") || EqualsAscii(stem.substr(0, 3), u"LPT")) && IsDeviceDigit(stem[3]);
  }
  return EqualsAscii(stem, u"CONIN$") || EqualsAscii(stem, u"CONOUT$");
}

bool IsReservedDevicePath(std::u16string_view path) noexcept {
  // For "C:COM1" the colon is at 1 and "COM1" is tested.
  const size_t slash = path.find_last_of(u"\\/:");
  return IsReservedDeviceName(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}
