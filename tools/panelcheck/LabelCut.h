#pragma once
// How a label reads in the launcher's closed drop-down lists at 96 dpi: measured with the table of
// its font, cut as the launcher draws it (DrawText with DT_END_ELLIPSIS: the longest start that
// fits with "..." after it).
#include <string>
#include <string_view>
#include <vector>

#include "launcher/ControlIds.h"
#include "launcher/WindowLayout.h"
#include "tools/panelcheck/CheckReport.h"
#include "tools/panelcheck/LabelWidths.h"

// The part of a closed list's width that holds no text: the frame and the drop-down button the
// system draws around the field (under wine the field of "Vers." runs from 3 to 53 of its 73
// pixels) and the 2 pixels the launcher's drawing keeps before the text. The window test measures
// it on the real lists.
inline constexpr int kListChromeWidth = 25;
// Where Windows' own Tahoma may be a pixel wider here and there: a label this close to the end of
// the text area may be cut there.
inline constexpr int kLabelCutMargin = 3;

constexpr int ListTextWidth(int listId) {
  for (const ControlPlace& place : kLanceLayout) {
    if (place.id == listId) return place.rect.width - kListChromeWidth;
  }
  return 0;
}
inline constexpr int kModelTextWidth = ListTextWidth(kIdComboBoxModel);
inline constexpr int kVersionTextWidth = ListTextWidth(kIdComboBoxVersion);

// The width of `text` drawn in the font; a character the table lacks counts at the widest width.
int LabelWidth(std::u16string_view text, const LabelFontWidths& font = kLabelFontWidths);

// `text` as drawn in `width` pixels: whole when it fits, else cut with "...".
std::u16string ShownLabel(std::u16string_view text, int width, const LabelFontWidths& font = kLabelFontWidths);

// `label-cut` for model names and version labels that are cut, or close to being cut, and
// `labels-look-alike` for the labels of one list that read the same once cut.
void LintLabelWidths(const std::vector<ModelReport>& models, std::vector<Finding>& findings);
