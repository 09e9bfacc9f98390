#include "tools/paneladd/ModelRules.h"

#include <algorithm>

#include "base/Text.h"

namespace {

// The same finding before and after a change, which may move the model's numbers: a version's
// finding is known by its label.
bool Same(const Finding& a, const Finding& b) {
  if (a.code != b.code) return false;
  return a.version.empty() ? a.message == b.message : a.version == b.version;
}

size_t Errors(const std::vector<Finding>& findings) {
  return static_cast<size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return IsError(f.severity); }));
}

}  // namespace

std::vector<Finding> ModelFindings(const std::vector<Finding>& findings, const std::u16string& model,
                                   const std::u16string& section) {
  std::vector<Finding> found;
  for (const auto& f : findings) {
    if (f.accepted) continue;  // the site's "; panelcheck: allow": panelcheck counts it as nothing
    // A model differing only in case is this one, mistyped.
    if (EqualsIgnoreCase(f.model, model) || (!section.empty() && EqualsIgnoreCase(f.section, section))) {
      found.push_back(f);
    }
  }
  // Errors first, in the order panelcheck gives them.
  std::stable_partition(found.begin(), found.end(), [](const Finding& f) { return IsError(f.severity); });
  return found;
}

Refusal AsRefusal(const Finding& f, const std::u16string& catalogue, const std::u16string& folder,
                  const std::u16string& again) {
  const std::u16string where = f.line == 0 ? catalogue : u"Line " + ToU16Unsigned(f.line) + u" of " + catalogue;
  return {f.code, where + u": " + f.message + u"; panelcheck " + folder + u" explains it: fix that first, then " +
                      again + u" again"};
}

Refusal JudgeChange(const std::vector<Finding>& before, const std::vector<Finding>& after,
                    const std::u16string& catalogue, const std::u16string& folder, const std::u16string& again) {
  const size_t errors = Errors(before);
  const auto brought = std::find_if(after.begin(), after.end(), [&](const Finding& f) {
    return std::none_of(before.begin(), before.end(), [&](const Finding& b) { return Same(b, f); });
  });
  // A model with errors: the first of them is the reason, unless the change mends some and brings
  // nothing of its own.
  if (errors > 0 && (Errors(after) >= errors || brought != after.end())) {
    return AsRefusal(before.front(), catalogue, folder, again);
  }
  if (brought == after.end()) return {};
  const std::u16string where =
      brought->line == 0 ? catalogue : u"line " + ToU16Unsigned(brought->line) + u" of " + catalogue;
  return {brought->code, u"The change would leave " + where + u" so: " + brought->message};
}
