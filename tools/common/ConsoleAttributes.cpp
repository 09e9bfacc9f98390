#include "tools/common/ConsoleAttributes.h"

namespace {

constexpr uint16_t kForeground = kForegroundBlue | kForegroundGreen | kForegroundRed | kForegroundIntensity;

// ANSI numbers colours red = 1, green = 2, blue = 4; the console the other way round.
uint16_t ConsoleColour(unsigned ansi) {
  return static_cast<uint16_t>(((ansi & 1U) != 0 ? kForegroundRed : 0) | ((ansi & 2U) != 0 ? kForegroundGreen : 0) |
                               ((ansi & 4U) != 0 ? kForegroundBlue : 0));
}

uint16_t Apply(unsigned code, uint16_t normal, uint16_t current) {
  if (code == 0) return normal;
  if (code == 1) return current | kForegroundIntensity;
  if (code >= 30 && code <= 37) {
    // The colours the tools use read best bright, as a terminal shows them beside bold.
    return static_cast<uint16_t>((current & ~kForeground) | ConsoleColour(code - 30) | kForegroundIntensity);
  }
  return current;
}

}  // namespace

void WriteWithAttributes(std::string_view utf8, uint16_t normal, uint16_t& current,
                         const std::function<void(std::string_view)>& text,
                         const std::function<void(uint16_t)>& attributes) {
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t escape = utf8.find("\x1b[", at);
    if (escape != at) {
      text(utf8.substr(at, escape == std::string_view::npos ? std::string_view::npos : escape - at));
      if (escape == std::string_view::npos) return;
    }
    // Parameters up to the final byte; a sequence cut short is dropped with the rest.
    size_t end = escape + 2;
    while (end < utf8.size() && ((utf8[end] >= '0' && utf8[end] <= '9') || utf8[end] == ';')) ++end;
    if (end >= utf8.size()) return;
    if (utf8[end] == 'm') {
      uint16_t next = current;
      unsigned code = 0;
      for (size_t i = escape + 2; i <= end; ++i) {
        if (utf8[i] >= '0' && utf8[i] <= '9') {
          code = code * 10 + static_cast<unsigned>(utf8[i] - '0');
          if (code > 1000) code = 1000;
        } else {
          next = Apply(code, normal, next);
          code = 0;
        }
      }
      if (next != current) attributes(next);
      current = next;
    }
    at = end + 1;
  }
}
