#include "tools/common/NearestNames.h"

#include <algorithm>

#include "base/Text.h"

// Names are short (a model, a version label, a key), so the plain dynamic-programming edit
// distance is cheap; a name far longer than any catalogue name is not compared at all.

namespace {

constexpr size_t kLongestCompared = 256;

size_t EditDistance(std::u16string_view a, std::u16string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::u16string NameKey(std::u16string_view name) {
  std::u16string key;
  for (char16_t c : name) {
    if (c != u' ' && c != u'\t') key += ToUpperOrdinal(c);
  }
  return key;
}

std::vector<std::u16string> NearestNames(std::u16string_view name, const std::vector<std::u16string>& candidates,
                                         size_t most) {
  const std::u16string key = NameKey(name);
  struct Near {
    size_t distance;
    size_t order;
  };
  std::vector<Near> near;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (std::find(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(i), candidates[i]) !=
        candidates.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    const std::u16string other = NameKey(candidates[i]);
    if (key.size() > kLongestCompared || other.size() > kLongestCompared) continue;
    const size_t longer = std::max(key.size(), other.size());
    const size_t limit = longer <= 3 ? 1 : std::max<size_t>(2, longer / 3);
    const size_t distance = EditDistance(key, other);
    if (distance <= limit) near.push_back({distance, i});
  }
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
  std::vector<std::u16string> names;
  for (const auto& n : near) {
    if (names.size() == most) break;
    names.push_back(candidates[n.order]);
  }
  return names;
}
