#pragma once
// Character widths of the launcher's list font (Tahoma, 11 pixels at 96 dpi), in pixels. The table
// itself (LabelWidths.cpp) is generated: see its first lines for its source.
#include <span>

struct CharWidth {
  char16_t code;
  int width;
};

struct LabelFontWidths {
  int widest;                         // of any glyph of the font: what a character outside the table counts
  std::span<const CharWidth> widths;  // ascending by code
};

extern const LabelFontWidths kLabelFontWidths;
