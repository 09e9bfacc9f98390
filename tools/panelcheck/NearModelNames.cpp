/*
 * Compares each model name with the ones before it in the list and adds at most one finding for
 * it. The search for a name ends at the first earlier name that is equal or near. NearestNames
 * decides what is near; NameKey only chooses the wording.
 */
#include "tools/panelcheck/NearModelNames.h"

#include <span>
#include <string>

#include "base/Text.h"
#include "tools/common/NearestNames.h"
#include "tools/common/Quoted.h"

namespace {

// Keeps the digits in order and drops what stands between them: "KP-300" gives "300", but "A1-23"
// and "A12-3" both give "123" and count as numbered alike.
std::u16string Digits(std::u16string_view name) {
  std::u16string out;
  for (const char16_t c : name) {
    if (c >= u'0' && c <= u'9') out += c;
  }
  return out;
}

std::u16string At(size_t line) { return line == 0 ? std::u16string() : u" (line " + ToU16Unsigned(line) + u")"; }

}  // namespace

void NearModelNames(const std::vector<ModelSection>& models, const std::vector<size_t>& lines,
                    std::vector<Finding>& findings) {
  const auto line = [&](size_t i) { return i < lines.size() ? lines[i] : 0; };
  for (size_t j = 1; j < models.size(); ++j) {
    const std::u16string& later = models[j].model;
    for (size_t i = 0; i < j; ++i) {
      const std::u16string& earlier = models[i].model;
      if (earlier == later) break;  // listed twice: duplicate-model
      const bool sameKey = NameKey(earlier) == NameKey(later);
      if (Digits(earlier) != Digits(later)) continue;  // numbered apart on purpose
      // The list searched holds just this one earlier name, so an empty answer means the pair is
      // not near.
      if (NearestNames(later, std::span(&earlier, 1)).empty()) continue;
      Finding f;
      f.code = "near-model-names";
      f.message = u"Models " + Quoted(earlier) + At(line(i)) + u" and " + Quoted(later) + At(line(j)) +
                  (sameKey ? u" differ only in case or blanks" : u" are a typo apart") +
                  u": the launcher offers both, and a technician may choose the wrong one. If they are one model, "
                  u"give its versions one name; if they are two, make the names tell them apart";
      f.model = later;
      f.line = line(j);
      f.names = {earlier, later};
      findings.push_back(std::move(f));
      break;  // one finding for the later name, against the first it is near
    }
  }
}
