/*
 * Copies text in runs: ordinary stretches are converted to UTF-8 together, and an escaped
 * file-name byte between them becomes \x and two hex digits.
 */
#include "tools/common/Printable.h"

#include "base/Text.h"

std::string Printable(std::u16string_view text) {
  std::string out;
  size_t run = 0;
  const auto flush = [&](size_t end) {
    for (char c : ToUtf8(text.substr(run, end - run))) {
      const auto u = static_cast<unsigned char>(c);
      out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const int byte = EscapedNameByte(text[i]);
    // After a high surrogate this is a pair's second half, so it stays in the run.
    if (byte < 0 || (i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) continue;
    flush(i);
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    run = i + 1;
  }
  flush(text.size());
  return out;
}

std::string QuotedPrintable(std::u16string_view text) { return "\"" + Printable(text) + "\""; }
