/*
 * Suggests names by folding both sides with NameKey, measuring a bounded edit distance and keeping
 * the closest ties. Reach sets how many edits a pair may need; Distance uses it as a cut-off, so
 * unrelated names cost little.
 */
#include "tools/common/NearestNames.h"

#include <algorithm>
#include <numeric>

#include "base/Text.h"

namespace {

size_t Reach(size_t length) {
  if (length <= 4) return 1;
  return length <= 8 ? 2 : 3;
}

// Optimal string alignment distance, given up once every way through is past `limit`; three rows.
size_t Distance(std::u16string_view a, std::u16string_view b, size_t limit) {
  const size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  // Each edit changes the length by at most one, so the gap is a lower bound: 3 against 9
  // characters needs at least 6 edits.
  if (gap > limit) return limit + 1;
  std::vector<size_t> before(b.size() + 1);
  std::vector<size_t> previous(b.size() + 1);
  std::vector<size_t> current(b.size() + 1);
  std::iota(previous.begin(), previous.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    size_t best = current[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
      // Two neighbours swapped count once, from two rows back: "AB" to "BA" costs 1 here, against
      // 2 by replacing.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
      best = std::min(best, current[j]);
    }
    // Later rows cannot fall below this row's smallest value, so the answer is already past the
    // limit.
    if (best > limit) return limit + 1;
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace

std::u16string NameKey(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (const char16_t c : name) {
    if (c == u' ' || c == u'\t' || c == u'\v' || c == u'\u00A0') continue;
    out += ToUpperOrdinal(c);
  }
  return out;
}

std::vector<std::u16string> NearestNames(std::u16string_view name, std::span<const std::u16string> candidates,
                                         size_t limit) {
  const std::u16string wanted = NameKey(name);
  struct Near {
    size_t distance;
    size_t order;
  };
  std::vector<Near> near;
  std::vector<std::u16string> seen;
  for (size_t i = 0; i < candidates.size(); ++i) {
    // Duplicates are matched by exact spelling: "Alfa" and "ALFA" both stay and tie.
    if (std::find(seen.begin(), seen.end(), candidates[i]) != seen.end()) continue;
    seen.push_back(candidates[i]);
    const std::u16string candidate = NameKey(candidates[i]);
    // Measured by the longer name, so a short misspelling ("Alfa") still reaches its model.
    const size_t reach = Reach(std::max(wanted.size(), candidate.size()));
    const size_t distance = Distance(wanted, candidate, reach);
    if (distance <= reach) near.push_back({distance, i});
  }
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
  std::vector<std::u16string> out;
  // The list is sorted, so the first larger distance ends the ties; an empty list or a limit of 0
  // gives no names.
  for (size_t i = 0; i < near.size() && out.size() < limit && near[i].distance == near[0].distance; ++i) {
    out.push_back(candidates[near[i].order]);
  }
  return out;
}
