#include "launcher/ProgramNames.h"

#include <algorithm>

#include "base/Text.h"

bool IsProgramName(std::u16string_view name) noexcept {
  constexpr std::u16string_view kExtension = u".exe";
  return name.size() >= kExtension.size() && EqualsIgnoreCase(name.substr(name.size() - kExtension.size()), kExtension);
}

std::vector<std::u16string> SelectProgramNames(std::vector<FolderEntry> entries) {
  std::vector<std::u16string> names;
  for (auto& entry : entries) {
    if (entry.directory || entry.hidden || entry.system || !IsProgramName(entry.name)) continue;
    names.push_back(std::move(entry.name));
  }
  SortInListingOrder(names);
  return names;
}

void SortInListingOrder(std::vector<std::u16string>& names) {
  // File systems list in their own order (FAT: order of writing); the launcher picks the first
  // match, so the order must not depend on where the programs were copied to.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::u16string& a, const std::u16string& b) { return CompareOrdinalIgnoreCase(a, b) < 0; });
}
