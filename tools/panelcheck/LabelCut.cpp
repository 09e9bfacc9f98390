/*
 * Predicts how the launcher's model and version lists will show their labels, and reports those
 * that get cut or become indistinguishable. Widths are summed from a font table, and ShownLabel
 * shortens a text that does not fit and adds an ellipsis. LintLabelWidths builds one list for the
 * models and one for each model's versions, then runs both checks over each. Labels are only
 * compared within their own list, so equal version texts under two models do not clash.
 */
#include "tools/panelcheck/LabelCut.h"
#include "tools/panelcheck/ShortList.h"

#include <algorithm>
#include <map>

#include "base/Text.h"
#include "tools/common/Quoted.h"

namespace {

constexpr std::u16string_view kEllipsis = u"...";

// The binary search needs font.widths sorted by ascending code. A character missing from the table
// counts as the widest, so an unknown one makes a label look too long rather than too short.
int WidthOf(char16_t c, const LabelFontWidths& font) {
  const auto found = std::lower_bound(font.widths.begin(), font.widths.end(), c,
                                      [](const CharWidth& entry, char16_t code) { return entry.code < code; });
  return found != font.widths.end() && found->code == c ? found->width : font.widest;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

std::u16string QuotedList(const std::vector<std::u16string>& names) {
  std::vector<std::u16string> quoted;
  for (const auto& name : names) quoted.push_back(Quoted(name));
  return ShortList(quoted, quoted.size());
}

// One of the launcher's two lists and what it offers.
struct Offered {
  std::u16string label;
  size_t line = 0;
};

struct ListOfLabels {
  std::u16string caption;              // of the label above the list: "Choose Model" or "Vers."
  int width = 0;                       // of its text area
  const ModelReport* model = nullptr;  // whose versions these are; none for the model list
  std::vector<Offered> offered;
};

// In the model list the label itself is the model, and section and version stay empty. In a
// version list the model and section come from the owner and the label is the version.
void Describe(Finding& f, const ListOfLabels& list, std::u16string_view label) {
  if (list.model == nullptr) {
    f.model = std::u16string(label);
    return;
  }
  f.model = list.model->name;
  f.section = list.model->section;
  f.version = std::u16string(label);
}

std::u16string Named(const ListOfLabels& list, std::u16string_view label) {
  return list.model == nullptr ? u"Model " + Quoted(label)
                               : u"Model " + Quoted(list.model->name) + u" version " + Quoted(label);
}

void CutLabels(const ListOfLabels& list, std::vector<Finding>& findings) {
  for (const Offered& offered : list.offered) {
    const int width = LabelWidth(offered.label);
    // If a list showed 100 pixels and the margin were 2, a label of 98 would pass, 99 or 100 would
    // get the "may read" message, and 101 would be reported as cut.
    if (width <= list.width - kLabelCutMargin) continue;
    const std::u16string pixels = ToU16(width) + u" pixels wide";
    // Severity keeps its default, Warning: a cut label alone does not stop a version from
    // starting.
    Finding f;
    f.code = "label-cut";
    if (width > list.width) {
      f.message = Named(list, offered.label) + u" is " + pixels + u" and " + Quoted(list.caption) + u" shows " +
                  ToU16(list.width) + u": it reads " + Quoted(ShownLabel(offered.label, list.width));
    } else {
      // The text still fits here, so the message shows how it would read with the margin taken off
      // the width.
      f.message = Named(list, offered.label) + u" is " + pixels + u", within " + ToU16(kLabelCutMargin) + u" of the " +
                  ToU16(list.width) + u" that " + Quoted(list.caption) +
                  u" shows: where Windows' Tahoma is a pixel wider, it may read " +
                  Quoted(ShownLabel(offered.label, list.width - kLabelCutMargin));
    }
    Describe(f, list, offered.label);
    f.line = offered.line;
    findings.push_back(std::move(f));
  }
}

// Groups the labels by the text that is shown and reports each group holding at least two
// different ones. Uses the full list width, without the margin of CutLabels.
void LookAlikes(const ListOfLabels& list, std::vector<Finding>& findings) {
  struct Group {
    std::vector<std::u16string> labels;  // different labels, in list order
    size_t line = 0;                     // of the first
  };
  std::map<std::u16string, Group> byShown;
  // The map sorts by shown text; this keeps the order of first appearance, so the findings follow
  // the list.
  std::vector<std::u16string> order;
  for (const Offered& offered : list.offered) {
    const std::u16string shown = ShownLabel(offered.label, list.width);
    auto [entry, inserted] = byShown.try_emplace(shown);
    Group& group = entry->second;
    if (inserted) {
      order.push_back(shown);
      group.line = offered.line;
    }
    // A label that is repeated exactly is entered once, so plain duplicates do not count as
    // look-alikes.
    if (std::find(group.labels.begin(), group.labels.end(), offered.label) != group.labels.end()) continue;
    group.labels.push_back(offered.label);
  }
  for (const std::u16string& shown : order) {
    const Group& group = byShown[shown];
    // Labels that differ read the same only when one at least is cut.
    if (group.labels.size() < 2) continue;
    Finding f;
    f.severity = Severity::CatalogueError;
    f.code = "labels-look-alike";
    const std::u16string all = group.labels.size() == 2 ? u"both" : u"all";
    f.message = (list.model == nullptr ? u"Models " : u"Model " + Quoted(list.model->name) + u": versions ") +
                QuotedList(group.labels) + u" " + all + u" read " + Quoted(shown) + u" in " + Quoted(list.caption) +
                u": the technician cannot tell them apart";
    // One finding stands for the whole group: it carries the label and line of the first member,
    // and names holds them all.
    Describe(f, list, group.labels.front());
    f.line = group.line;
    f.names = group.labels;
    findings.push_back(std::move(f));
  }
}

}  // namespace

// Adds up UTF-16 units one by one, so a surrogate pair counts as two entries.
int LabelWidth(std::u16string_view text, const LabelFontWidths& font) {
  int width = 0;
  for (const char16_t c : text) width += WidthOf(c, font);
  return width;
}

std::u16string ShownLabel(std::u16string_view text, int width, const LabelFontWidths& font) {
  if (LabelWidth(text, font) <= width) return std::u16string(text);
  // Example: with a width of 50, an ellipsis of 9 and characters of 10, room is 41. Six characters
  // need 60 and do not fit; four use 40, the fifth would reach 50, so four remain before the dots.
  // If room is below the first character's width, only the dots are left.
  const int room = width - LabelWidth(kEllipsis, font);
  size_t length = 0;
  for (int used = 0; length < text.size(); ++length) {
    used += WidthOf(text[length], font);
    if (used > room) break;
  }
  // Half a character is not shown as one.
  if (length > 0 && IsHighSurrogate(text[length - 1])) --length;
  return std::u16string(text.substr(0, length)) + std::u16string(kEllipsis);
}

void LintLabelWidths(const std::vector<ModelReport>& models, std::vector<Finding>& findings) {
  std::vector<ListOfLabels> lists;
  ListOfLabels modelList{u"Choose Model", kModelTextWidth, nullptr, {}};
  for (const ModelReport& model : models) {
    modelList.offered.push_back({model.name, model.line});
    // The list points at the caller's model, which outlives this call; nothing here copies or owns
    // it.
    ListOfLabels versions{u"Vers.", kVersionTextWidth, &model, {}};
    for (const VersionReport& version : model.versions) versions.offered.push_back({version.label, version.line});
    lists.push_back(std::move(versions));
  }
  // The model list is complete only after the loop, yet goes to the front so that its findings
  // come before those of the versions.
  lists.insert(lists.begin(), std::move(modelList));
  for (const ListOfLabels& list : lists) {
    CutLabels(list, findings);
    LookAlikes(list, findings);
  }
}
