#include "tools/paneladd/PlannedFolder.h"

#include <algorithm>

#include "base/Text.h"
#include "launcher/ProgramSearch.h"

const std::u16string* FolderState::CopyOf(const std::u16string& name) const {
  for (const auto& [inPanels, source] : copies) {
    if (EqualsIgnoreCase(inPanels, name)) return &source;
  }
  return nullptr;
}

std::vector<std::u16string> PlannedListing::ListExecutables(const std::u16string& folder) {
  std::vector<std::u16string> names = inner_.ListExecutables(folder);
  for (const auto& copy : state_.copies) {
    const bool there = std::any_of(names.begin(), names.end(),
                                   [&](const std::u16string& name) { return EqualsIgnoreCase(name, copy.first); });
    if (!there) names.push_back(copy.first);
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::u16string& a, const std::u16string& b) { return CompareOrdinalIgnoreCase(a, b) < 0; });
  return names;
}

VersionBlockRead PlannedVersions::ReadVersionBlock(const std::u16string& file) {
  for (const auto& [name, source] : state_.copies) {
    if (file == JoinPath(panels_, name) || file == name) return inner_.ReadVersionBlock(source);
  }
  return inner_.ReadVersionBlock(file);
}
