#include "tools/common/TextColumns.h"

#include <algorithm>

#include "base/Text.h"

namespace {

// Characters on screen, near enough: one per code point.
size_t Width(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace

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

std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (size_t i = 0; i + 1 < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line.append(widths[i] - Width(row[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}
